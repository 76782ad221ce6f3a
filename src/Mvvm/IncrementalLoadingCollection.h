#pragma once

#include "Mvvm/BindableCollection.h"
#include "Mvvm/Execute.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <functional>
#include <utility>

namespace Orzola::Mvvm {

/// The number of items one load appended.
struct LoadMoreItemsResult
{
    quint32 Count = 0;
};

/// A collection that a list view fills page by page: QML views call fetchMore when they
/// reach its end, C++ calls LoadMoreItemsAsync. Its owner says whether more items exist and
/// fetches each batch. One load runs at a time, and StartNewGeneration() makes every load
/// still in flight stale: its batch is dropped, so a restarted list never gets old pages.
template <typename T>
class IncrementalLoadingCollection : public BindableCollection<T>
{
public:
    using HasMoreItemsFunc = std::function<bool()>;
    using LoadMoreItemsFunc = std::function<QCoro::Task<QList<T>>(int count)>;

    /// How many items a view's fetchMore asks for.
    static constexpr quint32 FetchCount = 20;

    IncrementalLoadingCollection(HasMoreItemsFunc hasMoreItemsFunc, LoadMoreItemsFunc loadMoreItemsFunc,
                                 QObject *parent = nullptr)
        : BindableCollection<T>(parent)
        , _hasMoreItemsFunc(std::move(hasMoreItemsFunc))
        , _loadMoreItemsFunc(std::move(loadMoreItemsFunc))
    {
    }

    /// Asks the owner at every read.
    bool HasMoreItems() const { return _hasMoreItemsFunc && _hasMoreItemsFunc(); }

    bool IsLoading() const { return _isLoading; }

    /// The batch being loaded replaces the items instead of following them, in one change:
    /// a view keeps its delegates and gives them the new items. An empty collection takes it
    /// as insertions.
    void ReplaceWithNextBatch() { _replaceWithNextBatch = true; }
    int Generation() const { return _generation; }

    /// Makes the loads in flight stale and lets a new one start at once.
    void StartNewGeneration()
    {
        ++_generation;
        _isLoading = false;
    }

    /// Fetches one batch and appends it, item by item. While another load of this
    /// generation runs it appends nothing; a failure of the owner's function fails it.
    QCoro::Task<LoadMoreItemsResult> LoadMoreItemsAsync(quint32 count)
    {
        if (_isLoading || !_loadMoreItemsFunc)
            co_return LoadMoreItemsResult{};
        _isLoading = true;
        QCoro::Task<LoadMoreItemsResult> loaded = LoadCoreAsync(count, _generation);
        co_return co_await loaded;
    }

    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && !_isLoading && _loadMoreItemsFunc && HasMoreItems();
    }

    /// Starts the load from the event loop: views ask while they handle the model's own
    /// signals, and a batch that is ready at once must not be inserted inside them.
    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        _isLoading = true;
        const int generation = _generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == _generation)
                    Execute::FireAndForget(FetchMoreAsync(generation));
            },
            Qt::QueuedConnection);
    }

private:
    // Runs with _isLoading set for `generation`.
    QCoro::Task<LoadMoreItemsResult> LoadCoreAsync(quint32 count, int generation)
    {
        QPointer<QObject> alive(this);
        QList<T> items;
        try {
            QCoro::Task<QList<T>> loaded = _loadMoreItemsFunc(static_cast<int>(count));
            items = co_await loaded;
        } catch (...) {
            if (alive && generation == _generation)
                _isLoading = false;
            throw;
        }
        if (!alive || generation != _generation)
            co_return LoadMoreItemsResult{};
        _isLoading = false;
        // An empty collection takes the batch as insertions, as any first batch.
        if (std::exchange(_replaceWithNextBatch, false) && this->Size() > 0) {
            this->ReplaceAll(items);
        } else {
            for (const T &item : std::as_const(items))
                this->Add(item);
        }
        co_return LoadMoreItemsResult{static_cast<quint32>(items.size())};
    }

    QCoro::Task<> FetchMoreAsync(int generation)
    {
        QCoro::Task<LoadMoreItemsResult> loaded = LoadCoreAsync(FetchCount, generation);
        co_await loaded;
    }

    bool _replaceWithNextBatch = false;
    const HasMoreItemsFunc _hasMoreItemsFunc;
    const LoadMoreItemsFunc _loadMoreItemsFunc;
    bool _isLoading = false;
    int _generation = 0;
};

} // namespace Orzola::Mvvm
