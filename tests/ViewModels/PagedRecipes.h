#pragma once

#include "Infrastructure/Exceptions/ServerException.h"
#include "Models/Entities/Recipe.h"
#include "Services/Server/FixedPlatformService.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QList>
#include <QMetaMethod>
#include <QObject>

#include <functional>
#include <tuple>

namespace Orzola::Testing {

/// A platform whose tile size the test sets.
class SizedPlatformService : public FixedPlatformService
{
public:
    int GetRecipeItemSize(int padding) const override { return ItemSize - padding; }
    int ItemSize = 300;
};

/// The screen's page source for a paged list: records every request and answers with pages
/// whose lengths the test gives, at once or when released.
class PageSource : public QObject
{
    Q_OBJECT

public:
    using Request = std::tuple<int, int, int>;

    /// Lengths of the pages to answer, in order; once they run out every page is empty.
    QList<int> PageLengths;
    bool Hold = false;
    bool Fail = false;
    QList<Request> Requests;

    void Release() { Q_EMIT released(); }
    bool Holding() const { return isSignalConnected(QMetaMethod::fromSignal(&PageSource::released)); }

    std::function<QCoro::Task<QList<Recipe>>(int, int, int)> Function()
    {
        return [this](int start, int limit, int imageSize) { return Page(start, limit, imageSize); };
    }

Q_SIGNALS:
    void released();

private:
    QCoro::Task<QList<Recipe>> Page(int start, int limit, int imageSize)
    {
        Requests.append({start, limit, imageSize});
        const bool fail = Fail;
        const int length = fail || PageLengths.isEmpty() ? 0 : PageLengths.takeFirst();
        if (Hold)
            co_await qCoro(this, &PageSource::released);
        if (fail)
            throw ServerException(ServerException::RetrieveMessage);
        QList<Recipe> page;
        for (int i = 0; i < length; ++i) {
            Recipe recipe;
            recipe.ServerId = QStringLiteral("recipe-%1").arg(start + i);
            recipe.Name = QStringLiteral("Recipe %1").arg(start + i);
            page.append(recipe);
        }
        co_return page;
    }
};

} // namespace Orzola::Testing
