#pragma once

#include "Models/Messages/FilterPanelCloseMessage.h"
#include "Models/Messages/SearchNewMessage.h"
#include "Models/Messages/SearchResultsMessage.h"
#include "Mvvm/IHandle.h"
#include "Services/Search/CancellationToken.h"
#include "Views/Helpers/SubmissionGuard.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Orzola {
class ISearchService;
namespace Mvvm {
class EventAggregator;
}
} // namespace Orzola

namespace Orzola::Views::UserControls {

/// The bar at the top of a page: its title and the menu button, and with isSearchVisible the
/// application's search bar, which speaks to the search screen only through messages. It
/// listens to them only while it is loaded and its search is visible. UserControls/PageHeader.qml
/// is its markup.
class PageHeader : public QQuickItem,
                   public Mvvm::IHandle<FilterPanelCloseMessage>,
                   public Mvvm::IHandle<SearchNewMessage>,
                   public Mvvm::IHandle<SearchResultsMessage>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PageHeaderBase)
    Q_PROPERTY(bool isSearchVisible READ IsSearchVisible WRITE SetIsSearchVisible NOTIFY IsSearchVisibleChanged FINAL)
    Q_PROPERTY(QString title READ Title WRITE SetTitle NOTIFY TitleChanged FINAL)
    Q_PROPERTY(QStringList Suggestions READ Suggestions NOTIFY SuggestionsChanged FINAL)
    Q_PROPERTY(QString ResultCountText READ ResultCountText NOTIFY CountsChanged FINAL)
    Q_PROPERTY(QString FilterCountText READ FilterCountText NOTIFY CountsChanged FINAL)
    Q_PROPERTY(QString FilterText READ FilterText NOTIFY CountsChanged FINAL)
    /// "RESULT" beside a count of one, else "RESULTS".
    Q_PROPERTY(QString ResultText READ ResultText NOTIFY CountsChanged FINAL)
    Q_PROPERTY(bool IsFilterOrange READ IsFilterOrange NOTIFY CountsChanged FINAL)
    Q_PROPERTY(bool IsFilterSummaryShown READ IsFilterSummaryShown NOTIFY IsFilterSummaryShownChanged FINAL)
    Q_PROPERTY(bool IsFilterPanelOpen READ IsFilterPanelOpen NOTIFY IsFilterPanelOpenChanged FINAL)
    Q_PROPERTY(bool IsListening READ IsListening NOTIFY IsListeningChanged FINAL)

public:
    /// How long the filter summary stays after the first results of a new search.
    static constexpr int FilterSummaryMs = 3000;

    explicit PageHeader(QQuickItem *parent = nullptr);
    ~PageHeader() override;

    bool IsSearchVisible() const;
    void SetIsSearchVisible(bool visible);
    QString Title() const;
    void SetTitle(const QString &title);
    QStringList Suggestions() const;
    QString ResultCountText() const;
    QString FilterCountText() const;
    QString FilterText() const;
    QString ResultText() const;
    bool IsFilterOrange() const;
    bool IsFilterSummaryShown() const;
    bool IsFilterPanelOpen() const;
    /// Loaded with its search shown, and so subscribed to the messages.
    bool IsListening() const { return _subscribed; }

    /// A count as the header shows it: "999", "1.2k+", "123k+", "2,147m+".
    static QString getReadableNumberString(int number);

    /// The user edited the search box's text (never called for changes made in code).
    Q_INVOKABLE void controlsSearchBox_TextChanged(const QString &text);
    /// Enter in the box or a chosen suggestion; chosenSuggestion is empty when none was chosen.
    Q_INVOKABLE void controlsSearchBox_QuerySubmitted(const QString &queryText, const QString &chosenSuggestion = {});
    Q_INVOKABLE void controlsSearchBox_GotFocus();
    Q_INVOKABLE void filterBtn_Tapped();
    Q_INVOKABLE void splitViewToggle_Click();
    // The shell's own top bar already carries the menu button; a second one would only repeat it.
    Q_INVOKABLE bool shellShowsMenuButton() const;

    void Handle(const FilterPanelCloseMessage &message) override;
    void Handle(const SearchNewMessage &message) override;
    void Handle(const SearchResultsMessage &message) override;

Q_SIGNALS:
    void IsSearchVisibleChanged();
    void TitleChanged();
    void SuggestionsChanged();
    void CountsChanged();
    void IsFilterSummaryShownChanged();
    void IsFilterPanelOpenChanged();
    void IsListeningChanged();
    /// The box is to show text without it counting as the user's edit.
    void searchTextReset(const QString &text);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void PageHeader_Loaded();
    void PageHeader_Unloaded();
    void tryInitServices();
    void tryInitEventAggregator();
    void restartSuggestions();
    void clearFilterUI();
    void setSuggestions(const QStringList &suggestions);
    void setFilterSummaryShown(bool shown);
    void setFilterPanelOpen(bool open);
    void publishFilterPanelToggle();
    void setListening(bool listening);
    QCoro::Task<> showSuggestionsAsync(QString term);

    CancellationToken _ingredientSearchCts;
    bool _servicesTried = false;
    std::shared_ptr<ISearchService> _searchService;
    std::shared_ptr<Mvvm::EventAggregator> _eventAggregator;
    bool _isFilterPnlVisible = false;
    Helpers::SubmissionGuard _querySent;
    QTimer _filterTextTimer;
    bool _isSearchNew = false;
    bool _isSearchVisible = false;
    // Plain until the first counts arrive.
    bool _isFilterOrange = false;

    bool _isSearchBoxVisible = false;
    QString _title;
    QStringList _suggestions;
    quint64 _suggestionRequest = 0;
    QString _resultCountText;
    int _resultCount = 0;
    QString _filterCountText = QStringLiteral("0");
    QString _filterText = QStringLiteral("FILTERS");
    bool _loaded = false;
    bool _loadPending = false;
    bool _subscribed = false;
};

} // namespace Orzola::Views::UserControls
