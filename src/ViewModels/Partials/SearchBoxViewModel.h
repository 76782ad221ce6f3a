#pragma once

#include "Mvvm/BindableCollection.h"
#include "Mvvm/PropertyChangedBase.h"
#include "Services/Search/CancellationToken.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Orzola {
class ISearchService;
} // namespace Orzola

namespace Orzola::ViewModels::Partials {

/// A search text box with a drop-down of suggestions for what is typed.
class SearchBoxViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its screen")
    Q_PROPERTY(QString SearchTerm READ SearchTerm WRITE SetSearchTerm NOTIFY SearchTermChanged FINAL)
    Q_PROPERTY(bool HasSearchTerm READ HasSearchTerm NOTIFY HasSearchTermChanged FINAL)
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Suggestions READ SuggestionsModel CONSTANT FINAL)
    Q_PROPERTY(bool IsOpen READ IsOpen WRITE SetIsOpen NOTIFY IsOpenChanged FINAL)

public:
    explicit SearchBoxViewModel(std::shared_ptr<ISearchService> searchService, QObject *parent = nullptr);
    ~SearchBoxViewModel() override;

    /// True asks for ingredient suggestions, false for search suggestions.
    bool SearchIngredients = false;
    /// True lets Enter select the typed text itself.
    bool AllowCustomSuggestions = false;

    QString SearchTerm() const { return _searchTerm; }
    void SetSearchTerm(const QString &searchTerm);
    bool HasSearchTerm() const { return !_searchTerm.isEmpty(); }
    const Mvvm::BindableCollection<QString> &Suggestions() const { return _suggestions; }
    Mvvm::BindableCollectionBase *SuggestionsModel() { return &_suggestions; }
    bool IsOpen() const { return _isOpen; }
    void SetIsOpen(bool isOpen);

    Q_INVOKABLE void Open();
    Q_INVOKABLE void Close();
    Q_INVOKABLE void SelectSuggestion(const QString &suggestion);
    /// The text box's key: Enter selects the typed text when free text is allowed, any other key opens.
    Q_INVOKABLE void KeyUp(int key);
    Q_INVOKABLE void ClearText();
    /// Starts one suggestion request for the term, cancelling the one before, and returns at once.
    void GetMoreSuggestions(const QString &searchTerm);

Q_SIGNALS:
    void SearchTermChanged();
    void HasSearchTermChanged();
    void IsOpenChanged();
    void SearchTermSelected(QObject *sender, const QString &term);
    void SearchBoxOpen(QObject *sender, bool isOpen);

private:
    void SearchBoxViewModel_PropertyChanged(const QString &propertyName);
    QCoro::Task<> getMoreSuggestionsAsync(QString searchTerm);

    CancellationToken _cancellationTokenSource;
    std::shared_ptr<ISearchService> _searchService;
    QString _searchTerm;
    Mvvm::BindableCollection<QString> _suggestions;
    bool _isOpen = false;
};

} // namespace Orzola::ViewModels::Partials
