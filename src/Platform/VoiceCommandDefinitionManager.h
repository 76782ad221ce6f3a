#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace Orzola::Platform {

/// One command of a voice-command definition file: its name and the phrase lists whose
/// phrases fill its properties.
struct VoiceCommand
{
    QString Name;
    QStringList Properties;
    /// The app service the command is routed to (<VoiceCommandService Target="..."/>); empty
    /// for a command the application handles itself.
    QString ServiceTarget;
};

/// The installed voice commands. There is no speech recognizer on the desktop (commands arrive
/// on the command line): installing checks a definition file and keeps its command set.
///
///     <VoiceCommands>
///       <CommandSet Name="..." Language="en-US">
///         <Command Name="searchRecipesWithIngredient">
///           <ListenFor>find recipes with {ingredient}</ListenFor> ...
///         </Command>
///         <PhraseList Label="ingredient"><Item>chicken</Item> ...</PhraseList>
///       </CommandSet>
///     </VoiceCommands>
class VoiceCommandDefinitionManager
{
public:
    VoiceCommandDefinitionManager() = delete;

    static constexpr qint64 MaxFileBytes = 256 * 1024;

    /// Reads and checks the file at `path`: well-formed, every command known or routed to a service (by name, with the
    /// properties it must fill), each once per command set, every "{property}" backed by a
    /// phrase list of its set. On success the file's commands replace the installed ones and
    /// the result is empty; otherwise nothing stays installed and the result says why.
    static QString InstallCommandDefinitionsFromFile(const QString &path,
                                                     const QHash<QString, QStringList> &knownCommands);

    /// The installed commands; none when nothing was installed or the store cannot be read.
    static QList<VoiceCommand> InstalledCommands();

    /// Where the installed command set is kept.
    static QString StorePath();
};

} // namespace Orzola::Platform
