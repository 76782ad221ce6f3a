/*
 * Checks, without launching the application, how start arguments become an activation and how text
 * from outside is reduced to something usable. The first table feeds whole argument lists to
 * CommandLine::Parse, and the mode it gives decides which further results are compared. The other
 * tables call ActivationArguments directly: links and toast arguments must lead to the same recipe
 * identifier or to an empty one, and spoken ingredients must come out cleaned and limited in
 * length.
 */
#include "App/CommandLine.h"
#include "Services/Activation/ActivationArguments.h"

#include <QTest>

using namespace Orzola;
using Mvvm::ActivationKind;
using Mode = CommandLine::Mode;

// Qt Test stores column values as variants, so both enumerations have to be known to the meta-type
// system before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Orzola::CommandLine::Mode)
Q_DECLARE_METATYPE(Orzola::Mvvm::ActivationKind)

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Accepted starts come first, then the refused ones. Refused rows leave kind, value and
    // ingredient at their defaults, because the test does not read them.
    void readsEachKindOfStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<ActivationKind>("kind");
        // The link, the toast argument, or the command name with its ingredient ("-" for none).
        QTest::addColumn<QString>("value");
        // The dash keeps "no ingredient property" apart from a property that is present but empty.
        QTest::addColumn<QString>("ingredient");

        // Puts the program name in front, since Parse expects the full argument list with the
        // executable as its first entry.
        const auto row = [](const char *name, QStringList arguments, Mode mode,
                            ActivationKind kind = ActivationKind::Launch, const QString &value = {},
                            const QString &ingredient = QStringLiteral("-")) {
            QTest::newRow(name) << (QStringList{QStringLiteral("orzola")} + arguments) << mode << kind << value
                                << ingredient;
        };
        row("launch", {}, Mode::Activate);
        row("link", {QStringLiteral("orzola://recipe/abc")}, Mode::Activate, ActivationKind::Protocol,
            QStringLiteral("orzola://recipe/abc"));
        row("toast", {QStringLiteral("--toast"), QStringLiteral("recipe/abc")}, Mode::Activate,
            ActivationKind::ToastNotification, QStringLiteral("recipe/abc"));
        // Both spellings, with a space and with an equals sign, must give the same toast argument.
        row("toast with =", {QStringLiteral("--toast=recipe/abc")}, Mode::Activate, ActivationKind::ToastNotification,
            QStringLiteral("recipe/abc"));
        row("voice",
            {QStringLiteral("--voice-command"), QStringLiteral("searchRecipesWithIngredient"),
             QStringLiteral("--ingredient"), QStringLiteral("  chicken\u0007 thighs ")},
            Mode::Activate, ActivationKind::VoiceCommand, QStringLiteral("searchRecipesWithIngredient"),
            QStringLiteral("chicken thighs"));
        row("voice without ingredient",
            {QStringLiteral("--voice-command"), QStringLiteral("searchRecipesWithIngredient")}, Mode::Activate,
            ActivationKind::VoiceCommand, QStringLiteral("searchRecipesWithIngredient"));
        // Cleaning leaves nothing of this ingredient, so the property must be missing altogether,
        // just as in the row without the option.
        row("voice with a blank ingredient",
            {QStringLiteral("--voice-command"), QStringLiteral("searchRecipesWithIngredient"),
             QStringLiteral("--ingredient"), QStringLiteral(" \n ")},
            Mode::Activate, ActivationKind::VoiceCommand, QStringLiteral("searchRecipesWithIngredient"));
        // For a task, the value column holds the entry point. The kind is not compared.
        row("task", {QStringLiteral("--run-task"), QStringLiteral("Orzola.BackgroundTasks.TileUpdateTask")},
            Mode::RunTask, ActivationKind::Launch, QStringLiteral("Orzola.BackgroundTasks.TileUpdateTask"));
        row("unknown option", {QStringLiteral("--frobnicate")}, Mode::Invalid);
        row("option without its value", {QStringLiteral("--toast")}, Mode::Invalid);
        // From here on the rows show that a start carries one request: two links, a link with a
        // toast, or a task with a link are refused instead of one of them being picked.
        row("two links", {QStringLiteral("orzola://a"), QStringLiteral("orzola://b")}, Mode::Invalid);
        row("link and toast", {QStringLiteral("orzola://a"), QStringLiteral("--toast"), QStringLiteral("recipe/b")},
            Mode::Invalid);
        row("task and link", {QStringLiteral("--run-task"), QStringLiteral("T"), QStringLiteral("orzola://a")},
            Mode::Invalid);
        // An ingredient has a meaning only together with a voice command.
        row("ingredient alone", {QStringLiteral("--ingredient"), QStringLiteral("egg")}, Mode::Invalid);
        // Repeating an option is refused too; neither the first nor the last value wins.
        row("toast twice",
            {QStringLiteral("--toast"), QStringLiteral("a"), QStringLiteral("--toast"), QStringLiteral("b")},
            Mode::Invalid);
    }

    // Compares the mode first and leaves early for refused starts and tasks, which have no
    // activation to look at.
    void readsEachKindOfStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Mode, mode);
        QFETCH(ActivationKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, ingredient);

        const CommandLine commandLine = CommandLine::Parse(arguments);
        QCOMPARE(commandLine.GetMode(), mode);
        if (mode == Mode::Invalid) {
            // The error has to say something; its exact wording is checked where the real process
            // prints it.
            QVERIFY(!commandLine.Error().isEmpty());
            return;
        }
        if (mode == Mode::RunTask) {
            QCOMPARE(commandLine.TaskEntryPoint(), value);
            return;
        }
        const Mvvm::ActivatedEventArgs &activation = commandLine.Activation();
        QCOMPARE(activation.Kind, kind);
        // The parser knows nothing of a running instance, so an activation read from the command
        // line counts as a fresh start.
        QCOMPARE(activation.PreviousExecutionState, Mvvm::ApplicationExecutionState::NotRunning);
        // Each kind fills a different field of the activation, so the one value column is compared
        // with the field that belongs to the kind.
        switch (kind) {
        case ActivationKind::Protocol:
            QCOMPARE(activation.Uri, value);
            break;
        case ActivationKind::ToastNotification:
            QCOMPARE(activation.Arguments, value);
            break;
        case ActivationKind::VoiceCommand:
            QCOMPARE(activation.CommandName, value);
            // Presence is compared in both directions: a missing property fails when an ingredient
            // is expected, and an extra one fails when the row has the dash.
            QCOMPARE(activation.SemanticProperties.contains(ActivationArguments::IngredientProperty),
                     ingredient != QLatin1String("-"));
            if (ingredient != QLatin1String("-"))
                QCOMPARE(activation.SemanticProperties.value(ActivationArguments::IngredientProperty),
                         QStringList{ingredient});
            break;
        case ActivationKind::Launch:
            // A plain launch must not carry leftovers of a link or a toast.
            QVERIFY(activation.Uri.isEmpty() && activation.Arguments.isEmpty());
            break;
        }
    }

    // An identifier may hold ASCII letters, digits, "-", "_" and ".", up to 128 characters.
    // Anything outside these rules gives an empty path, which means that no recipe is opened; the
    // text is not repaired.
    void recipeTargetOfLinksAndToasts_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("path");

        QTest::newRow("recipe") << "orzola://recipe/Chicken-Soup_12.3"
                                << "recipe/Chicken-Soup_12.3"
                                << "Chicken-Soup_12.3";
        // Each occurrence of "recipe/" is removed, not just the leading one, so
        // "recipe/recipe/abc" ends as "abc".
        QTest::newRow("recipe/ twice") << "orzola://recipe/recipe/abc"
                                       << "recipe/recipe/abc"
                                       << "abc";
        // The removal also applies in the middle: "recipe/abrecipe/c" loses both parts, and "ab"
        // and "c" join to "abc".
        QTest::newRow("recipe/ inside the identifier") << "orzola://recipe/abrecipe/c"
                                                       << "recipe/abrecipe/c"
                                                       << "abc";
        QTest::newRow("nothing after recipe/") << "orzola://recipe/"
                                               << "recipe/"
                                               << "";
        QTest::newRow("scheme alone") << "orzola://"
                                      << ""
                                      << "";
        QTest::newRow("another path") << "orzola://search/abc"
                                      << "search/abc"
                                      << "";
        // The text has to begin with "recipe/" once the scheme is gone; finding it further on is
        // not enough.
        QTest::newRow("path not at the start") << "orzola://x/recipe/abc"
                                               << "x/recipe/abc"
                                               << "";
        // After the removal a slash is left in "a/b", and a slash is not an allowed character.
        QTest::newRow("slash in the identifier") << "orzola://recipe/a/b"
                                                 << "recipe/a/b"
                                                 << "";
        QTest::newRow("traversal") << "orzola://recipe/../../etc"
                                   << "recipe/../../etc"
                                   << "";
        QTest::newRow("dot") << "orzola://recipe/."
                             << "recipe/."
                             << "";
        QTest::newRow("two dots") << "orzola://recipe/.."
                                  << "recipe/.."
                                  << "";
        // Two dots in a row are refused anywhere, although a single dot is an allowed character.
        QTest::newRow("two dots inside") << "orzola://recipe/a..b"
                                         << "recipe/a..b"
                                         << "";
        // The counterpart to the rows above: single dots pass at the start, in the middle and at
        // the end, provided that they are not the whole identifier.
        QTest::newRow("single dots inside") << "orzola://recipe/.a.b."
                                            << "recipe/.a.b."
                                            << ".a.b.";
        QTest::newRow("query") << "orzola://recipe/abc?x=1"
                               << "recipe/abc?x=1"
                               << "";
        // The escape is not decoded into a slash; the percent sign itself already rules the
        // identifier out.
        QTest::newRow("encoded") << "orzola://recipe/a%2Fb"
                                 << "recipe/a%2Fb"
                                 << "";
        QTest::newRow("space") << "orzola://recipe/a b"
                               << "recipe/a b"
                               << "";
        QTest::newRow("not a letter of ASCII") << "orzola://recipe/caf\u00e9"
                                               << "recipe/caf\u00e9"
                                               << "";
        // The limit is inclusive: 128 characters pass unchanged, and 129 give nothing instead of a
        // shortened identifier.
        QTest::newRow("128 characters") << QStringLiteral("orzola://recipe/") + QString(128, QLatin1Char('a'))
                                        << QStringLiteral("recipe/") + QString(128, QLatin1Char('a'))
                                        << QString(128, QLatin1Char('a'));
        QTest::newRow("129 characters") << QStringLiteral("orzola://recipe/") + QString(129, QLatin1Char('a'))
                                        << QStringLiteral("recipe/") + QString(129, QLatin1Char('a')) << "";
    }

    // Runs both readers on the same target, so that links and toasts cannot drift apart in what
    // they accept.
    void recipeTargetOfLinksAndToasts()
    {
        QFETCH(QString, link);
        QFETCH(QString, toast);
        QFETCH(QString, path);

        QCOMPARE(ActivationArguments::RecipePathFromLink(link), path);
        QCOMPARE(ActivationArguments::RecipePathFromToast(toast), path);
    }

    void linkOfAnotherSchemeOpensNothing()
    {
        // Only the link's own scheme is removed; "recipe/" then no longer begins it.
        QCOMPARE(ActivationArguments::RecipePathFromLink(QStringLiteral("https://recipe/abc")), QString());
        // The scheme is optional: text that already begins with "recipe/" is read like a link.
        QCOMPARE(ActivationArguments::RecipePathFromLink(QStringLiteral("recipe/abc")), QStringLiteral("abc"));
    }

    // Shows the order of results to expect: characters that cannot be displayed vanish, line
    // breaks turn into spaces, the ends are trimmed and the length is capped.
    void spokenIngredientIsCleaned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ingredient");

        QTest::newRow("plain") << "egg"
                               << "egg";
        QTest::newRow("trimmed") << "  egg  "
                                 << "egg";
        // Needs QStringLiteral, which knows its length; a plain C string would end at the null
        // character and test just "e".
        QTest::newRow("control characters") << QStringLiteral("e\u0000g\u001bg\u007f") << QStringLiteral("egg");
        // Dropping the line break would join the words into "sweetpotato".
        QTest::newRow("line breaks become spaces") << "sweet\npotato"
                                                   << "sweet potato";
        // U+202E reverses the direction of the text after it. It is a format character, not a
        // control character, so it needs a case of its own.
        QTest::newRow("direction override") << "egg\u202e"
                                            << "egg";
        // Unlike a recipe identifier, a long ingredient is shortened and not refused: 300
        // characters become 200.
        QTest::newRow("capped") << QString(300, QLatin1Char('a')) << QString(200, QLatin1Char('a'));
        // The last character takes two UTF-16 units, so the text has 199 + 2 = 201. A cut at 200
        // would leave half of it, so the whole character goes and 199 remain.
        QTest::newRow("cap never splits a character")
            << QString(199, QLatin1Char('a')) + QStringLiteral("\U0001F95A") << QString(199, QLatin1Char('a'));
        // Nothing survives the cleaning, and the empty result is what lets a caller treat the
        // ingredient as not given.
        QTest::newRow("only control characters") << "\u0001\u0002"
                                                 << "";
    }

    void spokenIngredientIsCleaned()
    {
        QFETCH(QString, text);
        QFETCH(QString, ingredient);

        QCOMPARE(ActivationArguments::VoiceIngredient(text), ingredient);
    }
};

// Parsing needs no window system, so these tests also run where there is no display.
QTEST_GUILESS_MAIN(CommandLineTest)

#include "CommandLineTest.moc"
