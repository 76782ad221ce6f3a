/*
 * Turns an argument list into one CommandLine: an activation, a background task or an error for
 * the user. Parse first rejects combinations that contradict each other and only then fills in the
 * result, so the later branches can rely on at most one kind being present. It reads nothing but
 * its arguments, which lets the same checks serve a list that did not come from this process's own
 * start.
 */
#include "App/CommandLine.h"

#include "Platform/BackgroundTasks.h"
#include "Services/Activation/ActivationArguments.h"

#include <QCommandLineParser>

namespace Orzola {

namespace {

const QString toastName = QStringLiteral("toast");
const QString voiceCommandName = QStringLiteral("voice-command");
const QString ingredientName = QStringLiteral("ingredient");
// The shared constant carries the leading "--", but QCommandLineOption wants the bare name.
const QString runTaskName = QString(Platform::BackgroundTasks::RunTaskOption).mid(2);

} // namespace

CommandLine CommandLine::Invalid(const QString &error)
{
    CommandLine commandLine;
    commandLine.m_mode = Mode::Invalid;
    commandLine.m_error = error;
    return commandLine;
}

CommandLine CommandLine::Parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // A single dash works too: "-toast x" is read as "--toast x" and not as a cluster of
    // one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("An orzola:// link to open."),
                                 QStringLiteral("[link]"));
    const QCommandLineOption toast(toastName, QStringLiteral("Open what a notification offers."),
                                   QStringLiteral("argument"));
    const QCommandLineOption voiceCommand(voiceCommandName, QStringLiteral("Run a voice command."),
                                          QStringLiteral("name"));
    const QCommandLineOption ingredient(ingredientName, QStringLiteral("The voice command's ingredient."),
                                        QStringLiteral("text"));
    const QCommandLineOption runTask(runTaskName, QStringLiteral("Run a background task."),
                                     QStringLiteral("entry point"));
    parser.addOptions({toast, voiceCommand, ingredient, runTask});

    if (arguments.isEmpty())
        return Invalid(QStringLiteral("No program name given"));
    // parse() returns false on an unknown option or a missing value, where process() would print
    // the error and end the process.
    if (!parser.parse(arguments))
        return Invalid(parser.errorText());

    const QStringList links = parser.positionalArguments();
    // Counts kinds, not occurrences: two links add 1, and so does a repeated --toast. That is why
    // links and repeated options have checks of their own. A link together with --toast gives 2
    // and is refused below.
    const int kinds = (links.isEmpty() ? 0 : 1) + (parser.isSet(toast) ? 1 : 0) + (parser.isSet(voiceCommand) ? 1 : 0) +
                      (parser.isSet(runTask) ? 1 : 0);
    if (links.size() > 1)
        return Invalid(QStringLiteral("Only one link can be opened at a time"));
    if (kinds > 1)
        return Invalid(QStringLiteral("A link, --toast, --voice-command and --run-task exclude each other"));
    for (const QCommandLineOption *option : {&toast, &voiceCommand, &ingredient, &runTask}) {
        if (parser.values(*option).size() > 1)
            return Invalid(QStringLiteral("--%1 is given more than once").arg(option->names().constFirst()));
    }
    // Otherwise a lone --ingredient would pass as a plain launch and its text would be dropped
    // silently.
    if (parser.isSet(ingredient) && !parser.isSet(voiceCommand))
        return Invalid(QStringLiteral("--ingredient belongs to --voice-command"));

    CommandLine commandLine;
    commandLine.m_mode = Mode::Activate;
    Mvvm::ActivatedEventArgs &activation = commandLine.m_activation;
    // With none of the four kinds the activation keeps its defaults, which is the plain launch.
    if (parser.isSet(runTask)) {
        commandLine.m_mode = Mode::RunTask;
        commandLine.m_taskEntryPoint = parser.value(runTask);
    } else if (!links.isEmpty()) {
        activation.Kind = Mvvm::ActivationKind::Protocol;
        activation.Uri = links.constFirst();
    } else if (parser.isSet(toast)) {
        activation.Kind = Mvvm::ActivationKind::ToastNotification;
        activation.Arguments = parser.value(toast);
    } else if (parser.isSet(voiceCommand)) {
        activation.Kind = Mvvm::ActivationKind::VoiceCommand;
        activation.CommandName = parser.value(voiceCommand);
        // Without a usable ingredient the command cannot search: it counts as any other.
        const QString term = ActivationArguments::VoiceIngredient(parser.value(ingredient));
        if (!term.isEmpty())
            activation.SemanticProperties.insert(ActivationArguments::IngredientProperty, {term});
    }
    return commandLine;
}

} // namespace Orzola
