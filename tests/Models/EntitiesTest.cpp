/*
 * Checks the message types at compile time and the entities' own behaviour at run time. The static
 * assertions fix how messages can be constructed and copied, so a change that breaks this stops
 * the build before any test runs. The data-driven tests then cover how a nutrient presents its
 * quantity text and what a newly made nutrient, ingredient or recipe writes as JSON. Both take
 * their cases from a table, so a new case is normally just another row.
 */
#include "Models/Entities/Allergy.h"
#include "Models/Entities/Diet.h"
#include "Models/Entities/Ingredient.h"
#include "Models/Entities/Nutrient.h"
#include "Models/Entities/Recipe.h"
#include "Models/Entities/User.h"
#include "Models/Messages/AllergiesAndDietsRefreshMessage.h"
#include "Models/Messages/AllergiesClearMessage.h"
#include "Models/Messages/CollectionsClearMessage.h"
#include "Models/Messages/CollectionsLoadedMessage.h"
#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Models/Messages/DietaryPreferencesUpdatedMessage.h"
#include "Models/Messages/DietsClearMessage.h"
#include "Models/Messages/DisplayErrorMessage.h"
#include "Models/Messages/FilterClearMessage.h"
#include "Models/Messages/FilterPanelCloseMessage.h"
#include "Models/Messages/FilterPanelToggleMessage.h"
#include "Models/Messages/LoginIntentionMessage.h"
#include "Models/Messages/LogoutMessage.h"
#include "Models/Messages/NetworkErrorClosedMessage.h"
#include "Models/Messages/NetworkErrorMessage.h"
#include "Models/Messages/SearchClearMessage.h"
#include "Models/Messages/SearchNewMessage.h"
#include "Models/Messages/SearchResultsMessage.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Models/Messages/SystemNavBackRefreshMessage.h"

#include <QTest>

#include <nlohmann/json.hpp>

#include <array>
#include <type_traits>

using namespace Orzola;

namespace {

// The event aggregator copies messages into its queue; all but the sign-in intention
// are made without arguments.
template <typename... Messages>
constexpr bool DefaultMadeAndCopied = (... && (std::is_default_constructible_v<Messages> &&
                                               std::is_copy_constructible_v<Messages>));

// The fold joins the conditions for all the listed types with &&, so a single type that can't be
// default-made or copied makes the whole assertion false. A new message is covered only once it is
// added to this list.
static_assert(DefaultMadeAndCopied<AllergiesAndDietsRefreshMessage, AllergiesClearMessage, DietsClearMessage,
                                   CollectionsClearMessage, CollectionsLoadedMessage, DataRequestedClearMessage,
                                   DataRequestedReaddMessage, DietaryPreferencesUpdatedMessage, DisplayErrorMessage,
                                   FilterClearMessage, FilterPanelCloseMessage, FilterPanelToggleMessage, LogoutMessage,
                                   NetworkErrorClosedMessage, NetworkErrorMessage, SearchClearMessage, SearchNewMessage,
                                   SearchResultsMessage, SearchSubmittedMessage, ServerErrorMessage,
                                   SystemNavBackRefreshMessage>);
// Giving this message a default constructor would break the build here: it has to be made with
// arguments, yet still be copyable.
static_assert(!std::is_default_constructible_v<LoginIntentionMessage> &&
              std::is_copy_constructible_v<LoginIntentionMessage>);

} // namespace

// Has no fields; what a test needs comes from its row and from the objects it makes itself.
class EntitiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The replacement covers every occurrence, leaves the surrounding text alone and is
    // case-sensitive, so "Less than 1" stays as it is.
    void nutrientShowsLessThanAsSign_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");

        QTest::newRow("less than a number") << "less than 1"
                                            << "< 1";
        QTest::newRow("every occurrence") << "less than 1 or less than 2"
                                          << "< 1 or < 2";
        QTest::newRow("inside other text") << "ca. less than 5g"
                                           << "ca. < 5g";
        QTest::newRow("plain number") << "12"
                                      << "12";
        QTest::newRow("other letter case") << "Less than 1"
                                           << "Less than 1";
        QTest::newRow("empty") << ""
                               << "";
        // QString() is needed for a null: the "" in the row above becomes a string that is empty
        // but not null.
        QTest::newRow("null") << QString() << QString();
    }

    void nutrientShowsLessThanAsSign()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Nutrient nutrient(QStringLiteral("Sugar"));
        nutrient.SetDisplayQuantity(stored);
        QCOMPARE(nutrient.DisplayQuantity(), shown);
        // QCOMPARE treats a null and an empty QString as equal, so this second comparison is what
        // shows that null stays null and empty stays empty.
        QCOMPARE(nutrient.DisplayQuantity().isNull(), shown.isNull());
    }

    // What a newly made entity writes into a recipe's stored JSON: empty texts where the
    // views show nothing, null where nothing was read, no share of the daily value.
    void newEntitiesWriteTheirStartingValues_data()
    {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // The third entry is the dumped JSON text, so strings carry their quotes and an empty text
        // differs from null. Ingredients and Nutrients start as empty lists, while Collections
        // starts without a value and is written as null.
        const QList<std::array<const char *, 3>> rows{{"nutrient", "Name", R"("Calories")"},
                                                      {"nutrient", "DisplayQuantity", R"("")"},
                                                      {"nutrient", "Unit", R"("")"},
                                                      {"nutrient", "Percent", "-1"},
                                                      {"ingredient", "Name", R"("flour")"},
                                                      {"ingredient", "Unit", R"("")"},
                                                      {"ingredient", "UnitPlural", R"("")"},
                                                      {"ingredient", "WholeLine", "null"},
                                                      {"ingredient", "Quantity", "0"},
                                                      {"ingredient", "IsDecimal", "false"},
                                                      {"recipe", "Id", "0"},
                                                      {"recipe", "ServerId", "null"},
                                                      {"recipe", "Json", "null"},
                                                      {"recipe", "ImageBytes", "null"},
                                                      {"recipe", "Ingredients", "[]"},
                                                      {"recipe", "Nutrients", "[]"},
                                                      {"recipe", "Collections", "null"}};
        // addRow builds the row name printf-style, for example "nutrient Percent", so a failure
        // names both the entity and the member.
        for (const auto &[entity, key, value] : rows)
            QTest::addRow("%s %s", entity, key) << entity << key << value;
    }

    // Makes the entity with nothing beyond what its constructor asks for, converts it to JSON and
    // compares the one member the row names. An entity name other than nutrient or ingredient is
    // taken as a recipe.
    void newEntitiesWriteTheirStartingValues()
    {
        QFETCH(QString, entity);
        QFETCH(QString, key);
        QFETCH(QString, value);
        nlohmann::ordered_json written;
        if (entity == QLatin1String("nutrient"))
            written = Nutrient(QStringLiteral("Calories"));
        else if (entity == QLatin1String("ingredient"))
            written = Ingredient(QStringLiteral("flour"));
        else
            written = Recipe();

        // Has to come before the comparison: operator[] on a JSON object that isn't const adds a
        // missing key as null, which would satisfy the rows that expect null.
        QVERIFY2(written.contains(key.toStdString()), qPrintable(key));
        QCOMPARE(QString::fromStdString(written[key.toStdString()].dump()), value);
    }
};

// Needs no GUI application, as only entities and JSON are involved. The generated moc code is
// included below since the test class is declared in this source file.
QTEST_GUILESS_MAIN(EntitiesTest)
#include "EntitiesTest.moc"
