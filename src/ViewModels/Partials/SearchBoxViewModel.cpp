/*
 * Keeps a search box's term, its open state and the suggestions for the term in step. A changed
 * term raises PropertyChanged, whose handler starts a suggestion request and cancels the one
 * before; an answer is used only while its token is not cancelled. Picking a suggestion, or
 * pressing Enter where custom text is allowed, sets the term and emits SearchTermSelected.
 */
#include "ViewModels/Partials/SearchBoxViewModel.h"

#include "Mvvm/Execute.h"
#include "Services/Search/ISearchService.h"
#include "ViewModels/ViewModelsLogging.h"

#include <QPointer>

#include <exception>

namespace Orzola::ViewModels::Partials {

SearchBoxViewModel::SearchBoxViewModel(std::shared_ptr<ISearchService> searchService, QObject *parent)
    : Mvvm::PropertyChangedBase(parent)
    , _searchService(std::move(searchService))
{
    connect(this, &PropertyChangedBase::PropertyChanged, this, &SearchBoxViewModel::SearchBoxViewModel_PropertyChanged);
}

SearchBoxViewModel::~SearchBoxViewModel()
{
    // The running request holds a copy of this token and sees the cancellation through it.
    _cancellationTokenSource.Cancel();
}

void SearchBoxViewModel::SetSearchTerm(const QString &searchTerm)
{
    // A null term is no text yet: clearing it to the empty text is still a change.
    if (searchTerm == _searchTerm && searchTerm.isNull() == _searchTerm.isNull())
        return;
    _searchTerm = searchTerm;
    NotifyOfPropertyChange(QStringLiteral("SearchTerm"));
}

void SearchBoxViewModel::SetIsOpen(bool isOpen)
{
    Set(_isOpen, isOpen, QStringLiteral("IsOpen"));
}

void SearchBoxViewModel::Open()
{
    SetIsOpen(true);
}

void SearchBoxViewModel::Close()
{
    SetIsOpen(false);
}

void SearchBoxViewModel::SelectSuggestion(const QString &suggestion)
{
    // A different term also starts a new request through the handler. Picking the term already in
    // the box starts none, but is still announced as selected.
    SetSearchTerm(suggestion);
    if (!suggestion.isEmpty())
        Q_EMIT SearchTermSelected(this, suggestion);
}

void SearchBoxViewModel::KeyUp(int key)
{
    // Qt tells the main Return key from the keypad's Enter. Where custom text is not allowed, both
    // are swallowed and do not open the list.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (AllowCustomSuggestions)
            SelectSuggestion(_searchTerm);
        return;
    }
    SetIsOpen(true);
}

void SearchBoxViewModel::ClearText()
{
    SetSearchTerm(QStringLiteral(""));
    // The setter does nothing for an unchanged term, so the list is emptied here in either case.
    _suggestions.Clear();
}

void SearchBoxViewModel::GetMoreSuggestions(const QString &searchTerm)
{
    Mvvm::Execute::FireAndForget(getMoreSuggestionsAsync(searchTerm));
}

// Takes the term by value, because the coroutine can outlive the caller's string.
QCoro::Task<> SearchBoxViewModel::getMoreSuggestionsAsync(QString searchTerm)
{
    // The order matters: the old token is cancelled before a fresh one takes its place, and the
    // local copy keeps watching this request's token after a later call replaces the member.
    _cancellationTokenSource.Cancel();
    _cancellationTokenSource = CancellationToken();
    const CancellationToken token = _cancellationTokenSource;
    _suggestions.Clear();
    const QPointer<SearchBoxViewModel> self(this);
    const std::shared_ptr<ISearchService> service = _searchService;
    std::optional<QStringList> answer;
    try {
        // A named task, not co_await inside ?: (see "Coroutines" in CONTRIBUTING.md).
        QCoro::Task<std::optional<QStringList>> request =
            SearchIngredients ? service->GetIngredientsSuggestionsAsync(searchTerm, token)
                              : service->GetSearchSuggestionsAsync(searchTerm, token);
        answer = co_await request;
    } catch (const std::exception &failure) {
        // One alert per keystroke would bury the box; the next keystroke asks again.
        qCWarning(lcSearchBox) << "Suggestions could not be fetched:" << failure.what();
        co_return;
    }
    // A later request (or the box's end) cancelled this one: its answer must add nothing.
    if (!self || token.IsCancellationRequested() || !answer)
        co_return;
    QList<QString> suggestions;
    // The typed term itself is left out: for "rice", the answers "rice" and "rice cake" leave only
    // "rice cake".
    for (const QString &suggestion : *answer) {
        if (suggestion != searchTerm)
            suggestions.append(suggestion);
    }
    _suggestions.ReplaceAll(suggestions);
}

void SearchBoxViewModel::SearchBoxViewModel_PropertyChanged(const QString &propertyName)
{
    if (propertyName == QLatin1String("SearchTerm")) {
        // An emptied term goes this way too, which cancels the request for the earlier text.
        GetMoreSuggestions(_searchTerm);
        NotifyOfPropertyChange(QStringLiteral("HasSearchTerm"));
    } else if (propertyName == QLatin1String("IsOpen")) {
        Q_EMIT SearchBoxOpen(this, _isOpen);
    }
}

} // namespace Orzola::ViewModels::Partials
