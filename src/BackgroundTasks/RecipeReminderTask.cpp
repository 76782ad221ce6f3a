/*
 * Reads the stored recipe, builds a toast document from it, shows the matching notification and
 * starts the application if the user activates it. Each step that finds nothing usable ends the
 * task quietly, and exceptions are logged at info level, so a missing reminder never counts as a
 * failed task.
 */
#include "BackgroundTasks/RecipeReminderTask.h"

#include "BackgroundTasks/AgentsLogging.h"
#include "Models/Entities/Recipe.h"
#include "Platform/LocalFiles.h"
#include "Platform/ToastNotifier.h"
#include "Platform/XmlText.h"
#include "Services/Activation/ActivationArguments.h"
#include "Settings/Constants.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>

namespace Orzola::BackgroundTasks {

namespace {

const QString reminderTitle = QStringLiteral("Recipe Reminder");

// The recipe of the reminder file; none when there is no file or it holds no recipe object.
std::optional<Recipe> ReadReminder()
{
    const QFileInfo info(Platform::LocalFiles::PathOf(Constants::RECIPE_REMINDER_FILE_NAME));
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads one byte past the limit to tell a file that just fits from a larger one: 1048576 bytes
    // pass, while 1048577 are refused without reading the rest.
    const QByteArray text = file.read(RecipeReminderTask::MaxFileBytes + 1);
    if (text.size() > RecipeReminderTask::MaxFileBytes) {
        qCInfo(lcReminderTask) << "The reminder file is too large to be a recipe";
        return std::nullopt;
    }
    if (text.isEmpty())
        return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so takes the same exit as an array or a number.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.cbegin(), text.cend(), nullptr, false);
    if (!json.is_object()) {
        qCInfo(lcReminderTask) << "The reminder file holds no recipe";
        return std::nullopt;
    }
    // The conversion may still throw on an object with unsuitable fields; Run catches that.
    return json.get<Recipe>();
}

bool IsWellFormed(const QString &document)
{
    // The reader also counts as at its end after an error, so the loop stops on malformed text and
    // hasError() tells the two apart.
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

RecipeReminderTask::RecipeReminderTask(Platform::ApplicationLauncher::Launch launch, QDBusConnection bus)
    : m_launch(std::move(launch))
    , m_bus(std::move(bus))
{
}

bool RecipeReminderTask::canSendToasts() const
{
    return Platform::ToastNotifier(m_bus).IsEnabled();
}

QString RecipeReminderTask::LaunchArgument(const QString &serverId)
{
    return QString(Constants::ORZOLA_LINK_RECIPE) +
           (ActivationArguments::IsRecipeIdentifier(serverId) ? serverId : QString());
}

QString RecipeReminderTask::ToastDocument(const QString &launchArgument, const QString &name)
{
    // The three values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a recipe named "Mix %3" could have its own text taken for a marker. The title
    // is a constant without markup characters, so it needs no escaping.
    return QStringLiteral("<toast activationType='foreground' launch='%1'>\n"
                          "  <visual>\n"
                          "    <binding template='ToastGeneric'>\n"
                          "      <text id='1'>%2</text>\n"
                          "      <text id='2'>%3</text>\n"
                          "    </binding>\n"
                          "  </visual>\n"
                          "</toast>\n")
        .arg(Platform::XmlText::Escaped(launchArgument), reminderTitle, Platform::XmlText::Escaped(name));
}

QString RecipeReminderTask::ToastDocumentPath()
{
    return Platform::LocalFiles::PathOf(QStringLiteral("toast.xml"));
}

QCoro::Task<> RecipeReminderTask::Run(Platform::BackgroundTaskInstance &)
{
    try {
        if (!canSendToasts())
            co_return;
        const std::optional<Recipe> recipe = ReadReminder();
        if (!recipe)
            co_return;

        const QString launchArgument = LaunchArgument(recipe->ServerId);
        const QString document = ToastDocument(launchArgument, recipe->Name);
        // A document that does not parse stops the reminder before anything is written or shown.
        if (!IsWellFormed(document))
            co_return;
        // The document is kept beside the notification, as the record of what was shown.
        if (!Platform::LocalFiles::WriteAtomically(ToastDocumentPath(), document.toUtf8()))
            qCInfo(lcReminderTask) << "The toast document is not kept";

        // The notification gets the plain name; the escaped form belongs only to the XML document.
        Platform::ToastNotification notification{reminderTitle, recipe->Name, launchArgument, ExpireTimeoutMs};
        Platform::ToastNotifier notifier(m_bus);
        QCoro::Task<Platform::ToastOutcome> shown = notifier.ShowAsync(std::move(notification));
        const Platform::ToastOutcome outcome = co_await shown;
        // Any other outcome ends the task without a launch. The started process receives "--toast"
        // and the argument as two separate items, which CommandLine::Parse reads back as a toast
        // activation.
        if (outcome == Platform::ToastOutcome::Activated)
            m_launch({QStringLiteral("--toast"), launchArgument});
    } catch (const std::exception &e) {
        qCInfo(lcReminderTask) << "No reminder:" << e.what();
    } catch (...) {
        qCInfo(lcReminderTask) << "No reminder";
    }
}

} // namespace Orzola::BackgroundTasks
