#include "App/App.h"
#include "Models/Entities/Diet.h"
#include "Models/Entities/Filter.h"
#include "Mvvm/BindableCollection.h"
#include "ViewModels/Entities/RecipeViewModel.h"
#include "Views/Controls/ScrollDirectionTracker.h"
#include "Views/Data/ListViewGroupItem.h"
#include "Views/Templates/TemplateSelectors.h"
#include "support/TemporaryHome.h"

#include "standin/StandInServer.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

using namespace Orzola;
using namespace Orzola::Views;
using Orzola::Views::Data::ScrollDirection;
using Orzola::Views::Templates::TemplateSelectors;

Q_DECLARE_METATYPE(std::optional<Orzola::Views::Data::ScrollDirection>)

namespace {

// Only the name is set, as it is the member that the filter label and its checks read.
Filter NamedFilter(const QString &name)
{
    Filter filter;
    filter.Name = name;
    return filter;
}

// Compared word for word with the warning that the filter template raises, so the two texts must
// change together.
const QString filterMessage = QStringLiteral(
    "Incorrect type passed into template. Based on the x:DataType global::Orzola.Models.Entities.Filter was expected.");

// A small picture as an image host answers it.
Testing::StandInResponse PngAnswer(const QSize &size = QSize(8, 8))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    // The buffer writes straight into png and must be open for writing before the image is saved
    // to it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Testing::StandInResponse answer = Testing::StandInResponse().WithHeader("Content-Type", "image/png");
    answer.Body = png;
    return answer;
}

} // namespace

class TemplatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        App::ConfigureEngine(m_engine);
        // Warnings are collected instead of printed, because one case provokes one on purpose and
        // others demand that there be none.
        m_engine.setOutputWarningsToStandardError(false);
        connect(&m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &warnings) {
            for (const QQmlError &warning : warnings)
                m_warnings.append(warning.toString());
        });
    }

    // Qt Test runs this before each data row too, so a warning counts only against the row that
    // caused it.
    void init() { m_warnings.clear(); }

    // Next-view offsets after a start at 0, and what each reports.
    void scrollDirection_data()
    {
        QTest::addColumn<QList<double>>("offsets");
        QTest::addColumn<QList<int>>("directions");

        // Directions are carried as plain ints so that -1 can stand for "no report".
        const int down = int(ScrollDirection::Down);
        const int up = int(ScrollDirection::Up);
        // From 0 to 120 is down, 120 to 80 up, 80 to 80 no move and so no report, 80 to 200 down.
        QTest::newRow("down, up, nothing, down") << QList<double>{120, 80, 80, 200} << QList<int>{down, up, -1, down};
        // The tracker starts at 0, so a first offset of 0 is no move either.
        QTest::newRow("a first offset of 0") << QList<double>{0} << QList<int>{-1};
        QTest::newRow("the smallest step counts") << QList<double>{0.5, 0.25} << QList<int>{down, up};
    }

    void scrollDirection()
    {
        QFETCH(QList<double>, offsets);
        QFETCH(QList<int>, directions);

        Controls::ScrollDirectionTracker tracker;
        QSignalSpy changed(&tracker, &Controls::ScrollDirectionTracker::scrollChanged);
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            // Counting before and after each step pins a report to the step that caused it; a
            // total at the end would hide one that came a step late.
            const qsizetype before = changed.size();
            tracker.ViewChanging(offsets.at(i));
            if (directions.at(i) < 0) {
                QCOMPARE(changed.size(), before);
            } else {
                QCOMPARE(changed.size(), before + 1);
                // The last emission's first argument holds the event, and its direction is what
                // the row lists.
                QCOMPARE(int(changed.last().at(0).value<Data::ScrollChangedEventArgs>().Direction()), directions.at(i));
            }
        }
    }

    void defaultSelectorKeysByTypeName_data()
    {
        QTest::addColumn<QVariant>("item");
        QTest::addColumn<QString>("key");

        // Static because the row stores only a pointer, and the test function reads it after this
        // function has returned.
        static ViewModels::Entities::RecipeViewModel recipe(Recipe{}, 200);
        // The key is the bare class name without its namespaces; a QObject is named by its own
        // class although the variant holds a plain QObject pointer.
        QTest::newRow("a view model") << QVariant::fromValue(static_cast<QObject *>(&recipe)) << "RecipeViewModel";
        QTest::newRow("a gadget") << QVariant::fromValue(NamedFilter(u"Vegan"_qs)) << "Filter";
        // QString is the special case, keyed as "String", whereas int keeps its own name.
        QTest::newRow("a text") << QVariant(u"header"_qs) << "String";
        QTest::newRow("a number") << QVariant(42) << "int";
        QTest::newRow("nothing") << QVariant() << "";
        // This variant is valid but holds a null pointer, unlike the row above; both must give an
        // empty key and not a crash.
        QTest::newRow("no object") << QVariant::fromValue(static_cast<QObject *>(nullptr)) << "";
    }

    void defaultSelectorKeysByTypeName()
    {
        QFETCH(QVariant, item);
        QFETCH(QString, key);
        QCOMPARE(TemplateSelectors::SelectTemplate(item), key);
    }

    void headerSelectorKeysByContent_data()
    {
        QTest::addColumn<QVariant>("content");
        QTest::addColumn<QString>("key");

        // The key follows the type of the content: a text, a pair of text and count, or anything
        // like the number here that is neither.
        QTest::newRow("a text") << QVariant(u"Desserts"_qs) << "ListViewEmptyHeaderTemplate";
        QTest::newRow("a pair") << QVariant::fromValue(std::pair<QString, int>(u"Desserts"_qs, 3))
                                << "ListViewCollectionHeaderTemplate";
        QTest::newRow("a number") << QVariant(3) << "ListViewSimpleHeaderTemplate";
    }

    void headerSelectorKeysByContent()
    {
        QFETCH(QVariant, content);
        QFETCH(QString, key);

        Data::ListViewGroupItem group(u"collection"_qs);
        group.SetContent(content);
        QCOMPARE(TemplateSelectors::SelectHeaderTemplate(QVariant::fromValue(static_cast<QObject *>(&group))), key);
        // An item that is no group has no header template, whatever content the group itself
        // holds.
        QCOMPARE(TemplateSelectors::SelectHeaderTemplate(QVariant(u"not a group"_qs)), QString());
    }

    // The child exists from the start, before there is content, so the size is 1 even for an empty
    // group. Content set later on the group must be readable through that child.
    void aGroupHasOneChildHoldingItsContent()
    {
        Data::ListViewGroupItem group(u"recipes"_qs);
        QCOMPARE(group.size(), 1);
        QVERIFY(!group.Content().isValid());
        QVERIFY(!group.Header().isValid());
        group.SetContent(42);
        QCOMPARE(group.at(0)->Content(), QVariant(42));
        const QVariant child = QVariant::fromValue(static_cast<QObject *>(group.at(0).get()));
        // The child's template key is the string its group was constructed with, so the content's
        // type, here int, plays no part.
        QCOMPARE(TemplateSelectors::SelectItemContentTemplate(child), u"recipes"_qs);
        QCOMPARE(TemplateSelectors::SelectItemContentTemplate(QVariant(42)), QString());
    }

    // The role must give the same short name as the default selector, "Filter", so that a view can
    // choose a delegate by it.
    void collectionsOfferTheTypeNameRole()
    {
        Mvvm::BindableCollection<Filter> filters;
        filters.Add(NamedFilter(u"Vegan"_qs));
        QCOMPARE(filters.roleNames().value(Mvvm::BindableCollectionBase::TypeNameRole), QByteArrayLiteral("typeName"));
        QCOMPARE(filters.data(filters.index(0), Mvvm::BindableCollectionBase::TypeNameRole).toString(), u"Filter"_qs);
    }

    void aTemplateShowsItsMemberOnce()
    {
        std::unique_ptr<QObject> label = Create(u"FilterTemplate"_qs, QVariant::fromValue(NamedFilter(u"Vegan"_qs)));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), u"Vegan"_qs);
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
    }

    // A diet without a name must give an empty label, and the label must follow when its item is
    // replaced.
    void aDietWithoutDisplayNameShowsNothing()
    {
        Diet diet;
        std::unique_ptr<QObject> label = Create(u"DietTemplate"_qs, QVariant::fromValue(diet));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QString());
        diet.NameFromResource = QStringLiteral("Vegetarian");
        // The variant holds a copy of the diet, so the changed name reaches the label only when
        // the item is set again.
        label->setProperty("item", QVariant::fromValue(diet));
        QCOMPARE(label->property("text").toString(), u"Vegetarian"_qs);
    }

    // A wrong type does not stop the label from being created; it raises one warning with the
    // expected type in it. Taking the item away afterwards must empty the text without a further
    // complaint.
    void theWrongTypeRaisesTheTemplatesError()
    {
        std::unique_ptr<QObject> label = Create(u"FilterTemplate"_qs, QVariant::fromValue(Diet{}));
        QVERIFY(label);
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.at(0).contains(filterMessage), qPrintable(m_warnings.at(0)));

        m_warnings.clear();
        label->setProperty("item", QVariant());
        QVERIFY(m_warnings.isEmpty());
        QCOMPARE(label->property("text").toString(), QString());
    }

    void theChooserPicksByType()
    {
        QQmlComponent component(&m_engine);
        component.setData(R"(
import QtQuick
import Orzola.Views
ListView {
    width: 200; height: 200
    delegate: TypedTemplates {}
}
)",
                          QUrl(QStringLiteral("qrc:/TemplatesTest.qml")));
        std::unique_ptr<QObject> list(component.create());
        QVERIFY2(list, qPrintable(component.errorString()));
        Mvvm::BindableCollection<Filter> filters;
        filters.Add(NamedFilter(u"Vegan"_qs));
        filters.Add(NamedFilter(u"Quick"_qs));
        // The view gets a plain pointer to the collection, which stays owned by this function.
        list->setProperty("model", QVariant::fromValue(static_cast<QObject *>(&filters)));
        QTRY_COMPARE(list->property("count").toInt(), 2);
        auto *content = list->property("contentItem").value<QQuickItem *>();
        QStringList texts;
        // The content item may have children other than delegates, so those without a text are
        // passed over.
        for (const QQuickItem *item : content->childItems()) {
            if (const QString text = item->property("text").toString(); !text.isEmpty())
                texts.append(text);
        }
        // The order of child items is not promised to be the order of rows, so the texts are
        // sorted before comparing.
        texts.sort();
        QCOMPARE(texts, QStringList({QStringLiteral("Quick"), QStringLiteral("Vegan")}));
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
    }

    // A tile given another recipe while its new picture is on the way: in a refresh it shows
    // the picture it had, scrolled to another recipe its placeholder.
    void aTileHoldsItsPictureOnlyThroughARefresh_data()
    {
        QTest::addColumn<bool>("refreshing");
        QTest::newRow("refreshed: the old picture stays") << true;
        QTest::newRow("scrolled: the placeholder") << false;
    }

    // The tile first loads one picture fully, then gets a second recipe whose picture the server
    // holds back. While that loads, the item behind the picture must show the old picture or the
    // placeholder, depending on the row; once it arrives, that item must be hidden and hold no
    // source.
    void aTileHoldsItsPictureOnlyThroughARefresh()
    {
        QFETCH(bool, refreshing);
        Testing::StandInServer host;
        QVERIFY(host.Start());
        Testing::StandInResponse answer = PngAnswer();
        // The view model adds "=s" and the size to the image path, so "shown" at size 300 is
        // requested as "/shown=s300".
        host.Route("GET", "/shown=s300", answer);
        // The delay keeps the second picture loading long enough for the checks in between.
        host.Route("GET", "/next=s300", answer.WithDelay(500));
        const auto recipe = [&host](const char *name) {
            Recipe entity;
            entity.ImagePath = host.BaseUrl() + QLatin1String(name);
            entity.ImageSize = 300;
            return std::make_unique<ViewModels::Entities::RecipeViewModel>(entity, 300);
        };
        // Both recipes are declared before the tile, which gets only pointers to them, so they
        // outlive it.
        const auto shown = recipe("shown");
        const auto next = recipe("next");
        const std::unique_ptr<QObject> tile =
            Create(QStringLiteral("RecipeTemplate"), QVariant::fromValue(static_cast<QObject *>(shown.get())));
        QVERIFY(tile);
        tile->setProperty("width", 300);
        tile->setProperty("height", 300);
        auto *picture = tile->findChild<QQuickItem *>(QStringLiteral("recipeImage"));
        // Behind the picture: the held picture or the placeholder.
        auto *fallback = tile->findChild<QQuickItem *>(QStringLiteral("pictureFallback"));
        QVERIFY(picture && fallback);
        // In the status values of Qt Quick's Image, 1 is Ready and 2 is Loading.
        QTRY_COMPARE(picture->property("status").toInt(), 1);
        QVERIFY(!fallback->isVisible());
        const QUrl shownAddress = picture->property("source").toUrl();

        // Set before the item, so that it is already in force when the item change swaps the
        // picture.
        tile->setProperty("keepsPicture", refreshing);
        tile->setProperty("item", QVariant::fromValue(static_cast<QObject *>(next.get())));
        // Read without waiting: if the new picture were already there, the checks below would test
        // nothing.
        QCOMPARE(picture->property("status").toInt(), 2);
        // The held picture comes from the engine's memory at once; the placeholder may be drawn first.
        if (refreshing)
            QCOMPARE(fallback->isVisible(), true);
        QTRY_COMPARE(fallback->isVisible(), true);
        QCOMPARE(fallback->property("showsPlaceholder").toBool(), !refreshing);
        // The comparison itself must equal the flag: the same address in a refresh, a different
        // one after scrolling.
        QCOMPARE(fallback->property("source").toUrl() == shownAddress, refreshing);

        QTRY_COMPARE(picture->property("status").toInt(), 1);
        QVERIFY(!fallback->isVisible());
        // An emptied source shows that the old picture is let go and not merely hidden.
        QCOMPARE(fallback->property("source").toUrl(), QUrl());
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
    }

    // A picture is read at the tile's size whatever its aspect: one of extreme aspect shows the
    // middle of it, and no picture takes more pixels than the tile has.
    void aTilePictureTakesNoMorePixelsThanTheTile_data()
    {
        QTest::addColumn<QSize>("pictureSize");
        QTest::newRow("2000 by 1") << QSize(2000, 1);
        QTest::newRow("1 by 2000") << QSize(1, 2000);
        QTest::newRow("a photograph wider than the tile") << QSize(640, 360);
        QTest::newRow("smaller than the tile") << QSize(8, 8);
    }

    // The tile is 160 by 120 and the pictures differ widely in shape, but each must be read at
    // exactly the size of the item that shows it. That rules out too few pixels as well as too
    // many: the 8 by 8 picture is expected enlarged.
    void aTilePictureTakesNoMorePixelsThanTheTile()
    {
        QFETCH(QSize, pictureSize);
        Testing::StandInServer host;
        QVERIFY(host.Start());
        host.Route("GET", "/picture=s300", PngAnswer(pictureSize));
        Recipe entity;
        entity.ImagePath = host.BaseUrl() + QLatin1String("picture");
        entity.ImageSize = 300;
        const auto recipe = std::make_unique<ViewModels::Entities::RecipeViewModel>(entity, 300);
        const std::unique_ptr<QObject> tile =
            Create(QStringLiteral("RecipeTemplate"), QVariant::fromValue(static_cast<QObject *>(recipe.get())));
        QVERIFY(tile);
        tile->setProperty("width", 160);
        tile->setProperty("height", 120);
        auto *picture = tile->findChild<QQuickItem *>(QStringLiteral("recipeImage"));
        QVERIFY(picture);

        QTRY_COMPARE(picture->property("status").toInt(), 1);
        // Taken from the picture item and not assumed to be 160 by 120, since the tile may give it
        // only part of its area.
        const QSize tileSize = picture->size().toSize();
        QVERIFY(!tileSize.isEmpty());
        // The picture read, as the tile shows it: its middle, at the tile's size.
        const QSize read(int(picture->implicitWidth()), int(picture->implicitHeight()));
        // The limit is checked first for its message with both sizes; the exact comparison after
        // it is the stricter one.
        QVERIFY2(read.width() <= tileSize.width() && read.height() <= tileSize.height(),
                 qPrintable(QStringLiteral("%1x%2 read for %3x%4")
                                .arg(read.width())
                                .arg(read.height())
                                .arg(tileSize.width())
                                .arg(tileSize.height())));
        QCOMPARE(read, tileSize);
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
    }

    // A recipe's name and source are the service's texts: markup in them is shown as typed,
    // never drawn, and an image it names is not fetched.
    void aTileShowsMarkupInItsTextsAsTyped()
    {
        Testing::StandInServer host;
        QVERIFY(host.Start());
        Testing::StandInResponse answer = PngAnswer();
        host.Route("GET", "/picture=s300", answer);
        // The image named in the markup has a route of its own on the same server, so a fetch
        // would be answered and show up among the requests.
        host.Route("GET", "/named.png", answer);
        const QString markup = QStringLiteral("<b>Soup</b><img src=\"%1named.png\">").arg(host.BaseUrl());
        Recipe entity;
        entity.Name = markup;
        entity.SourceName = markup;
        entity.ImagePath = host.BaseUrl() + QLatin1String("picture");
        entity.ImageSize = 300;
        const auto recipe = std::make_unique<ViewModels::Entities::RecipeViewModel>(entity, 300);
        const std::unique_ptr<QObject> tile =
            Create(QStringLiteral("RecipeTemplate"), QVariant::fromValue(static_cast<QObject *>(recipe.get())));
        QVERIFY(tile);
        tile->setProperty("width", 300);
        tile->setProperty("height", 300);
        auto *picture = tile->findChild<QQuickItem *>(QStringLiteral("recipeImage"));
        QVERIFY(picture);
        // The picture comes after any image a drawn text would have asked for.
        QTRY_COMPARE(picture->property("status").toInt(), 1);

        int texts = 0;
        // All descendants are searched, so the check does not depend on where in the tile the
        // texts sit.
        for (const QQuickItem *text : tile->findChildren<QQuickItem *>()) {
            // The source is shown in capitals.
            const QString shown = text->property("text").toString();
            // Ignoring case lets one comparison find both the name and the source, which is
            // capitalised.
            if (shown.compare(markup, Qt::CaseInsensitive) != 0)
                continue;
            ++texts;
            // A plain-text item with the same text and font serves as the measure: drawn as
            // markup, the tags would vanish and the text would be narrower. One pixel of
            // difference is allowed for rounding, and a text cut short passes because its width
            // says nothing.
            QQmlComponent plain(&m_engine);
            plain.setData(QByteArrayLiteral("import QtQuick\nText { textFormat: Text.PlainText }\n"), QUrl());
            const std::unique_ptr<QObject> typed(plain.createWithInitialProperties(
                {{QStringLiteral("text"), shown}, {QStringLiteral("font"), text->property("font")}}));
            QVERIFY(typed);
            // As wide as the text typed out, or cut short for the width of the tile.
            QVERIFY2(text->property("contentWidth").toReal() >= typed->property("contentWidth").toReal() - 1 ||
                         text->property("truncated").toBool(),
                     "markup in a text was drawn");
        }
        // Name and source must both have been found; without this count the loop could pass by
        // matching nothing.
        QCOMPARE(texts, 2);
        for (const auto &request : host.Requests())
            QVERIFY2(request.Path() != "/named.png", "an image named in a text was fetched");
        QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(u'\n')));
    }

private:
    // Makes one object of the named QML type with its item set from the start, so the bindings
    // never see it without one. On failure it logs the component's errors and returns null, which
    // callers have to check before use.
    std::unique_ptr<QObject> Create(const QString &type, const QVariant &item)
    {
        QQmlComponent component(&m_engine);
        component.setData(QStringLiteral("import Orzola.Views\n%1 {}\n").arg(type).toUtf8(),
                          QUrl(QStringLiteral("qrc:/TemplatesTest.qml")));
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("item"), item}}));
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

    // Before the engine: its pictures are kept in the home's cache folder.
    Testing::TemporaryHome m_home;
    // Objects returned by Create belong to the caller and must be gone before the engine is; the
    // cases hold them in local variables.
    QQmlEngine m_engine;
    QStringList m_warnings;
};

QTEST_MAIN(TemplatesTest)
#include "TemplatesTest.moc"
