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

#include <QMetaProperty>
#include <QTest>

#include <type_traits>

using namespace Orzola;

namespace {

// The event aggregator copies messages into its queue; all but the sign-in intention
// are made without arguments.
template <typename... Messages>
constexpr bool DefaultMadeAndCopied = (... && (std::is_default_constructible_v<Messages> &&
                                               std::is_copy_constructible_v<Messages>));

static_assert(DefaultMadeAndCopied<AllergiesAndDietsRefreshMessage, AllergiesClearMessage, DietsClearMessage,
                                   CollectionsClearMessage, CollectionsLoadedMessage, DataRequestedClearMessage,
                                   DataRequestedReaddMessage, DietaryPreferencesUpdatedMessage, DisplayErrorMessage,
                                   FilterClearMessage, FilterPanelCloseMessage, FilterPanelToggleMessage, LogoutMessage,
                                   NetworkErrorClosedMessage, NetworkErrorMessage, SearchClearMessage, SearchNewMessage,
                                   SearchResultsMessage, SearchSubmittedMessage, ServerErrorMessage,
                                   SystemNavBackRefreshMessage>);
static_assert(!std::is_default_constructible_v<LoginIntentionMessage> &&
              std::is_copy_constructible_v<LoginIntentionMessage>);

QString ClassInfo(const QMetaObject *metaObject, const char *name)
{
    const int index = metaObject->indexOfClassInfo(name);
    return index < 0 ? QString() : QString::fromLatin1(metaObject->classInfo(index).value());
}

QStringList Columns(const QMetaObject *metaObject)
{
    QStringList columns;
    for (int i = 0; i < metaObject->propertyCount(); ++i) {
        const QMetaProperty property = metaObject->property(i);
        columns.append(QStringLiteral("%1:%2").arg(QString::fromLatin1(property.name()),
                                                   QString::fromLatin1(property.metaType().name())));
    }
    return columns;
}

} // namespace

class EntitiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("null") << QString() << QString();
    }

    void nutrientShowsLessThanAsSign()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Nutrient nutrient(QStringLiteral("Sugar"));
        nutrient.SetDisplayQuantity(stored);
        QCOMPARE(nutrient.DisplayQuantity(), shown);
        QCOMPARE(nutrient.DisplayQuantity().isNull(), shown.isNull());
    }

    void newNutrientShowsEmptyQuantityAndNoPercent()
    {
        const Nutrient nutrient(QStringLiteral("Calories"));
        QCOMPARE(nutrient.Name, QStringLiteral("Calories"));
        QVERIFY(!nutrient.DisplayQuantity().isNull());
        QCOMPARE(nutrient.DisplayQuantity(), QStringLiteral(""));
        QVERIFY(!nutrient.Unit.isNull() && nutrient.Unit.isEmpty());
        QCOMPARE(nutrient.Percent, -1);
    }

    void newIngredientHasEmptyUnitsAndNoWholeLine()
    {
        const Ingredient ingredient(QStringLiteral("flour"));
        QCOMPARE(ingredient.Name, QStringLiteral("flour"));
        QVERIFY(!ingredient.Unit.isNull() && ingredient.Unit.isEmpty());
        QVERIFY(!ingredient.UnitPlural.isNull() && ingredient.UnitPlural.isEmpty());
        QVERIFY(ingredient.WholeLine.isNull());
        QCOMPARE(ingredient.Quantity, Decimal(0));
        QVERIFY(!ingredient.IsDecimal);
    }

    void newRecipeStartsWithNullTexts()
    {
        const Recipe recipe;
        QCOMPARE(recipe.Id, 0);
        QVERIFY(recipe.ServerId.isNull());
        QVERIFY(recipe.Json.isNull());
        QVERIFY(recipe.ImageBytes.isNull());
        QVERIFY(recipe.Ingredients.isEmpty() && recipe.Nutrients.isEmpty() && !recipe.Collections);
    }

    void storedColumnsAreTheProperties_data()
    {
        QTest::addColumn<const QMetaObject *>("metaObject");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");

        QTest::newRow("Recipe") << &Recipe::staticMetaObject << "Recipe"
                                << QStringList{QStringLiteral("Id:int"),
                                               QStringLiteral("ServerId:QString"),
                                               QStringLiteral("Name:QString"),
                                               QStringLiteral("GroupName:QString"),
                                               QStringLiteral("SourceName:QString"),
                                               QStringLiteral("ImagePath:QString"),
                                               QStringLiteral("Zofs:int"),
                                               QStringLiteral("IsZoffed:bool"),
                                               QStringLiteral("Json:QString"),
                                               QStringLiteral("ImageBytes:QByteArray")};
        QTest::newRow("User") << &User::staticMetaObject << "User"
                              << QStringList{QStringLiteral("Id:int"),
                                             QStringLiteral("IsNewUser:bool"),
                                             QStringLiteral("IsDietaryPreferencesChanged:bool"),
                                             QStringLiteral("Email:QString"),
                                             QStringLiteral("Username:QString"),
                                             QStringLiteral("FirstName:QString"),
                                             QStringLiteral("LastName:QString"),
                                             QStringLiteral("PictureUrl:QString"),
                                             QStringLiteral("DislikedIngredients:QString"),
                                             QStringLiteral("Diets:QString"),
                                             QStringLiteral("Allergies:QString"),
                                             QStringLiteral("AuthenticationProviderName:QString"),
                                             QStringLiteral("Token:QString"),
                                             QStringLiteral("TokenExpiration:qlonglong"),
                                             QStringLiteral("ExternalToken:QString"),
                                             QStringLiteral("ExternalTokenExpiration:qlonglong")};
        const QStringList catalogue{QStringLiteral("Id:int"), QStringLiteral("Index:int"),
                                    QStringLiteral("ResourceKey:QString"), QStringLiteral("ServerGetName:QString"),
                                    QStringLiteral("ServerPostName:QString")};
        QTest::newRow("Diet") << &Diet::staticMetaObject << "Diet" << catalogue;
        QTest::newRow("Allergy") << &Allergy::staticMetaObject << "Allergy" << catalogue;
    }

    void storedColumnsAreTheProperties()
    {
        QFETCH(const QMetaObject *, metaObject);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QCOMPARE(ClassInfo(metaObject, "Table"), table);
        QCOMPARE(ClassInfo(metaObject, "PrimaryKey"), QStringLiteral("Id"));
        QCOMPARE(ClassInfo(metaObject, "AutoIncrement"), QStringLiteral("Id"));
        QCOMPARE(Columns(metaObject), columns);
    }

    void propertiesReadAndWriteTheMembers()
    {
        User user;
        const QMetaObject &userMeta = User::staticMetaObject;
        QVERIFY(userMeta.property(userMeta.indexOfProperty("TokenExpiration"))
                    .writeOnGadget(&user, QVariant::fromValue(qint64(1) << 40)));
        QVERIFY(userMeta.property(userMeta.indexOfProperty("Email"))
                    .writeOnGadget(&user, QStringLiteral("cook@example.invalid")));
        QCOMPARE(user.TokenExpiration, qint64(1) << 40);
        QCOMPARE(user.Email, QStringLiteral("cook@example.invalid"));

        Recipe recipe;
        recipe.ImageBytes = QByteArray("\x89PNG\0\x01", 6);
        const QMetaObject &recipeMeta = Recipe::staticMetaObject;
        QCOMPARE(recipeMeta.property(recipeMeta.indexOfProperty("ImageBytes")).readOnGadget(&recipe).toByteArray(),
                 recipe.ImageBytes);
        QVERIFY(recipeMeta.property(recipeMeta.indexOfProperty("IsZoffed")).writeOnGadget(&recipe, true));
        QVERIFY(recipe.IsZoffed);

        Allergy allergy;
        allergy.Index = 396;
        const QMetaObject &allergyMeta = Allergy::staticMetaObject;
        QCOMPARE(allergyMeta.property(allergyMeta.indexOfProperty("Index")).readOnGadget(&allergy).toInt(), 396);
    }

    void metaTypesKnowTheGadgets()
    {
        QCOMPARE(QMetaType::fromType<Recipe>().metaObject(), &Recipe::staticMetaObject);
        QCOMPARE(QMetaType::fromType<User>().metaObject(), &User::staticMetaObject);
        QCOMPARE(QMetaType::fromType<Diet>().metaObject(), &Diet::staticMetaObject);
        QCOMPARE(QMetaType::fromType<Allergy>().metaObject(), &Allergy::staticMetaObject);

        Diet diet;
        diet.ResourceKey = QStringLiteral("Vegan");
        QCOMPARE(QVariant::fromValue(diet).value<Diet>().ResourceKey, QStringLiteral("Vegan"));
    }
};

QTEST_GUILESS_MAIN(EntitiesTest)
#include "EntitiesTest.moc"
