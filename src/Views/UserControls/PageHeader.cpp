/*
 * Joins the header's search box, suggestion list and filter summary to the rest of the application
 * through the event aggregator. Entering a window schedules the load, which subscribes if the
 * search bar is visible; leaving the window or hiding the bar unsubscribes. Edits store
 * AppSettings::LastSearch and ask for suggestions, a submit publishes the search, and the results
 * come back as a message that fills the counts. The _subscribed flag gates edits, and a request
 * number keeps late suggestions out.
 */
#include "Views/UserControls/PageHeader.h"

#include "Models/Messages/FilterPanelToggleMessage.h"
#include "Models/Messages/SearchClearMessage.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/IoC.h"
#include "Services/Search/ISearchService.h"
#include "Settings/AppSettings.h"
#include "Views/Converters/ReadableLargeNumberConverter.h"
#include "Views/NavigationRootPage.h"
#include "Views/ViewsLogging.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace Orzola::Views::UserControls {

namespace {

// Gives null when there is no container or T is not registered in it; callers then go without the
// service.
template <typename T>
std::shared_ptr<T> fromContainer()
{
    const auto container = Mvvm::IoC::TryContainer();
    return container && container->HasHandler<T>() ? container->GetInstance<T>() : nullptr;
}

} // namespace

PageHeader::PageHeader(QQuickItem *parent)
    : QQuickItem(parent)
{
    _filterTextTimer.setSingleShot(true);
    _filterTextTimer.setInterval(FilterSummaryMs);
    connect(&_filterTextTimer, &QTimer::timeout, this, [this] { setFilterSummaryShown(false); });
}

PageHeader::~PageHeader()
{
    // Covers a header destroyed while still subscribed. After an earlier unload this changes
    // nothing.
    PageHeader_Unloaded();
}

bool PageHeader::IsSearchVisible() const
{
    return _isSearchBoxVisible;
}

void PageHeader::SetIsSearchVisible(bool visible)
{
    if (_isSearchBoxVisible == visible) {
        return;
    }
    _isSearchBoxVisible = visible;
    // Before loading only the flag is kept, and PageHeader_Loaded reads it later.
    if (_loaded) {
        // Listening follows the search bar while the header is shown.
        if (visible) {
            PageHeader_Loaded();
        } else {
            PageHeader_Unloaded();
            // Unloading cleared the flag, but the header is still in its window. Without this,
            // showing the search bar again would not subscribe.
            _loaded = true;
        }
    }
    Q_EMIT IsSearchVisibleChanged();
}

QString PageHeader::Title() const
{
    return _title;
}

void PageHeader::SetTitle(const QString &title)
{
    if (_title != title) {
        _title = title;
        Q_EMIT TitleChanged();
    }
}

QStringList PageHeader::Suggestions() const
{
    return _suggestions;
}

QString PageHeader::ResultCountText() const
{
    return _resultCountText;
}

QString PageHeader::FilterCountText() const
{
    return _filterCountText;
}

QString PageHeader::FilterText() const
{
    return _filterText;
}

QString PageHeader::ResultText() const
{
    return _resultCount == 1 ? QStringLiteral("RESULT") : QStringLiteral("RESULTS");
}

bool PageHeader::IsFilterOrange() const
{
    return _isFilterOrange;
}

bool PageHeader::IsFilterSummaryShown() const
{
    // This flag stands for the filter summary; the search bar's own is _isSearchBoxVisible.
    return _isSearchVisible;
}

bool PageHeader::IsFilterPanelOpen() const
{
    return _isFilterPnlVisible;
}

QString PageHeader::getReadableNumberString(int number)
{
    // The converter's thousands and millions, marked as lower bounds.
    const QString text = Converters::ReadableLargeNumberConverter().Convert(number);
    // 999 is shown as it is, while 1000 and above get the plus sign, exact thousands included.
    return number < 1000 ? text : text + QLatin1Char('+');
}

void PageHeader::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange) {
        return;
    }
    if (!value.window) {
        // A load still queued finds the flag cleared and does nothing.
        _loadPending = false;
        PageHeader_Unloaded();
        return;
    }
    // Loaded once the page around it has set its properties and been placed.
    if (!_loadPending) {
        _loadPending = true;
        QTimer::singleShot(0, this, [this] {
            // Leaving and re-entering the window before the timer fires queues two calls. The
            // first takes the flag and loads, the second finds it false.
            if (std::exchange(_loadPending, false) && window()) {
                PageHeader_Loaded();
            }
        });
    }
}

void PageHeader::PageHeader_Loaded()
{
    _loaded = true;
    // _loaded is set even without a search bar, so that SetIsSearchVisible can subscribe later.
    // The second test prevents a double subscription.
    if (!_isSearchBoxVisible || _subscribed) {
        return;
    }
    // Sent while _subscribed is still false: should the box report this text as an edit,
    // controlsSearchBox_TextChanged drops it.
    if (!AppSettings::LastSearch.isEmpty()) {
        Q_EMIT searchTextReset(AppSettings::LastSearch);
    }
    tryInitEventAggregator();
}

void PageHeader::PageHeader_Unloaded()
{
    _loaded = false;
    if (_eventAggregator && _subscribed) {
        _eventAggregator->Unsubscribe(this);
    }
    setListening(false);
}

void PageHeader::tryInitServices()
{
    // The service is looked up once, at the first edit or submit, and a null result stays. The
    // aggregator is looked up again on each load until found.
    if (!_servicesTried) {
        _servicesTried = true;
        _searchService = fromContainer<ISearchService>();
    }
}

void PageHeader::tryInitEventAggregator()
{
    if (!_eventAggregator) {
        _eventAggregator = fromContainer<Mvvm::EventAggregator>();
    }
    if (_eventAggregator) {
        _eventAggregator->Subscribe(this);
        // Without an aggregator the header stays not listening, and so takes no edits either.
        setListening(true);
    }
}

void PageHeader::setListening(bool listening)
{
    if (_subscribed != listening) {
        _subscribed = listening;
        Q_EMIT IsListeningChanged();
    }
}

void PageHeader::restartSuggestions()
{
    tryInitServices();
    // The running request is cancelled first, then the token is replaced so that the next request
    // does not begin with a cancelled one.
    _ingredientSearchCts.Cancel();
    _ingredientSearchCts = CancellationToken();
    // Whatever a request started before this point answers, it is no longer shown.
    ++_suggestionRequest;
}

void PageHeader::controlsSearchBox_TextChanged(const QString &text)
{
    // A text change that arrives while a submission is held is not new typing, and must not ask
    // for suggestions again.
    if (!_subscribed || _querySent.IsHolding()) {
        return;
    }
    restartSuggestions();
    // An emptied box hands over a null text; the search page tells null from empty.
    AppSettings::LastSearch = text.isNull() ? QStringLiteral("") : text;
    if (text.isEmpty()) {
        if (_eventAggregator) {
            _eventAggregator->PublishOnUIThread(SearchClearMessage{});
        }
        clearFilterUI();
        return;
    }
    // Not awaited: typing goes on while the answer is on its way.
    Mvvm::Execute::FireAndForget(showSuggestionsAsync(text));
}

QCoro::Task<> PageHeader::showSuggestionsAsync(QString term)
{
    // The local pointer keeps the service alive during the wait, and the term is taken by value
    // because the caller's string may be gone by then.
    const std::shared_ptr<ISearchService> service = _searchService;
    if (!service) {
        co_return;
    }
    const QPointer<PageHeader> self(this);
    const quint64 request = _suggestionRequest;
    std::optional<QStringList> answer;
    try {
        QCoro::Task<std::optional<QStringList>> asked = service->GetSearchSuggestionsAsync(term, _ingredientSearchCts);
        answer = co_await asked;
    } catch (const std::exception &failure) {
        // Suggestions are a convenience: a failure per keystroke is no reason for an alert.
        qCWarning(lcHeader) << "Search suggestions could not be fetched:" << failure.what();
        co_return;
    }
    // The header may have been destroyed during the wait, so self is tested before any member is
    // read. If request 4 is answered after a further edit made the number 5, its answer is
    // dropped.
    if (!self || request != _suggestionRequest) {
        co_return;
    }
    QStringList suggestions;
    for (const QString &suggestion : answer.value_or(QStringList())) {
        // Offering exactly what is typed would be no help: for "soup", the answers "soup" and
        // "soup bowl" leave only "soup bowl". The comparison is case-sensitive.
        if (suggestion != term) {
            suggestions.append(suggestion);
        }
    }
    setSuggestions(suggestions);
}

void PageHeader::controlsSearchBox_QuerySubmitted(const QString &queryText, const QString &chosenSuggestion)
{
    // Enter and a click can both submit one choice.
    if (!_querySent.TryBegin()) {
        return;
    }
    // Suggestions still on their way would otherwise fill the list again after the submit.
    restartSuggestions();
    clearFilterUI();
    // A chosen suggestion wins over the typed text. It is stored here, whereas typed text was
    // stored as it was edited. If both are empty, no message goes out.
    if (!chosenSuggestion.isEmpty()) {
        AppSettings::LastSearch = chosenSuggestion;
        if (_eventAggregator) {
            _eventAggregator->PublishOnUIThread(SearchSubmittedMessage{chosenSuggestion});
        }
    } else if (!queryText.isEmpty() && _eventAggregator) {
        _eventAggregator->PublishOnUIThread(SearchSubmittedMessage{queryText});
    }
}

void PageHeader::controlsSearchBox_GotFocus()
{
    // The toggle is published only when the panel was open, so repeated focus sends nothing.
    if (_isFilterPnlVisible) {
        setFilterPanelOpen(false);
        publishFilterPanelToggle();
    }
}

void PageHeader::filterBtn_Tapped()
{
    // The state changes first, because the message carries the new value.
    setFilterPanelOpen(!_isFilterPnlVisible);
    publishFilterPanelToggle();
}

void PageHeader::publishFilterPanelToggle()
{
    if (_eventAggregator) {
        _eventAggregator->PublishOnUIThread(FilterPanelToggleMessage{_isFilterPnlVisible});
    }
}

void PageHeader::splitViewToggle_Click()
{
    if (QQuickItem *splitView = NavigationRootPage::RootSplitView()) {
        splitView->setProperty("isPaneOpen", !splitView->property("isPaneOpen").toBool());
    }
}

bool PageHeader::shellShowsMenuButton() const
{
    return NavigationRootPage::Current() != nullptr;
}

void PageHeader::clearFilterUI()
{
    setFilterSummaryShown(false);
    setSuggestions({});
}

void PageHeader::Handle(const SearchNewMessage &)
{
    // Only a mark: the next results message takes it and shows the summary.
    _isSearchNew = true;
}

void PageHeader::Handle(const FilterPanelCloseMessage &)
{
    // No toggle is published in return, so a close request is not answered with another message.
    setFilterPanelOpen(false);
}

void PageHeader::Handle(const SearchResultsMessage &message)
{
    Q_EMIT searchTextReset(AppSettings::LastSearch);
    _resultCountText = getReadableNumberString(message.ResultCount);
    // The number is kept beside its text because ResultText needs to tell one from many. All count
    // fields are set before CountsChanged, so bindings see one consistent set.
    _resultCount = message.ResultCount;
    if (message.FilterCount > 0) {
        _isFilterOrange = true;
        _filterCountText = QString::number(message.FilterCount);
        _filterText = message.FilterCount == 1 ? QStringLiteral("FILTER") : QStringLiteral("FILTERS");
    } else {
        _isFilterOrange = false;
        _filterCountText = QStringLiteral("0");
        _filterText = QStringLiteral("FILTERS");
    }
    Q_EMIT CountsChanged();
    // Only the first results after a SearchNewMessage show the summary; later ones just update the
    // counts. Starting the timer again gives the full 3000 ms from here.
    if (std::exchange(_isSearchNew, false)) {
        setFilterSummaryShown(true);
        _filterTextTimer.start();
    }
}

void PageHeader::setSuggestions(const QStringList &suggestions)
{
    if (_suggestions != suggestions) {
        _suggestions = suggestions;
        Q_EMIT SuggestionsChanged();
    }
}

void PageHeader::setFilterSummaryShown(bool shown)
{
    if (_isSearchVisible != shown) {
        _isSearchVisible = shown;
        Q_EMIT IsFilterSummaryShownChanged();
    }
}

void PageHeader::setFilterPanelOpen(bool open)
{
    if (_isFilterPnlVisible != open) {
        _isFilterPnlVisible = open;
        Q_EMIT IsFilterPanelOpenChanged();
    }
}

} // namespace Orzola::Views::UserControls
