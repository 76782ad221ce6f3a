/*
 * Validates a voice command definition file in XML and keeps the accepted result as JSON in the
 * local store. Validated parses the document into command sets through ReadCommandSet and
 * ReadCommand, then has Check compare them with the commands the application knows. The parsing
 * helpers share one reader that moves forward through the document, and they return an empty
 * string for success or else the reason for the failure. Installation stores the sets once all
 * checks have passed, and InstalledCommands reads the commands back from the store.
 */
#include "Platform/VoiceCommandDefinitionManager.h"

#include "Platform/LocalFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace Orzola::Platform {

namespace {

const QString storeName = QStringLiteral("VoiceCommands.json");

// One parsed CommandSet element. PhraseLists maps a label to its items, and a {label} in a
// command's phrases refers to that key.
struct CommandSet
{
    QString Name;
    QString Language;
    QList<VoiceCommand> Commands;
    QHash<QString, QStringList> PhraseLists;
};

/// Why `reader` fails, with its line; the text of `reason` when it does not fail by itself.
QString Failure(const QXmlStreamReader &reader, const QString &reason)
{
    // The reader's own error takes precedence, since a broken document is often what made the
    // caller's check fail. The text is filled in last, so a percent sign in it is not taken for a
    // placeholder.
    return QStringLiteral("line %1: %2")
        .arg(reader.lineNumber())
        .arg(reader.hasError() ? reader.errorString() : reason);
}

// Lists the names in braces in order, repeats included: "play {song} by {artist}" gives song and
// artist. Empty braces give an empty name, which Check later refuses because no phrase list can
// have an empty label.
QStringList PropertiesIn(const QString &phrase)
{
    static const QRegularExpression reference(QStringLiteral("\\{([^{}]*)\\}"));
    QStringList properties;
    for (auto match = reference.globalMatch(phrase); match.hasNext();)
        properties.append(match.next().captured(1));
    return properties;
}

// Expects the reader on the Command start tag and, on success, leaves it on the matching end tag,
// so that the caller's loop goes on with the next sibling.
QString ReadCommand(QXmlStreamReader &reader, VoiceCommand &command)
{
    command.Name = reader.attributes().value(QStringLiteral("Name")).toString();
    int phrases = 0;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("VoiceCommandService")) {
            command.ServiceTarget = reader.attributes().value(QStringLiteral("Target")).toString();
            if (command.ServiceTarget.isEmpty())
                return Failure(reader, QStringLiteral("command %1 names no service").arg(command.Name));
            // Moves to the end of this element; otherwise the loop would take its children for
            // children of the command.
            reader.skipCurrentElement();
            continue;
        }
        const bool listenFor = reader.name() == QLatin1String("ListenFor");
        if (!listenFor && reader.name() != QLatin1String("Feedback") && reader.name() != QLatin1String("Example"))
            return Failure(reader, QStringLiteral("unknown element %1 in command %2").arg(reader.name(), command.Name));
        // Fails on nested elements as well as on broken XML, so these three elements may hold
        // plain text only.
        const QString text = reader.readElementText();
        if (reader.hasError())
            return Failure(reader, {});
        for (const QString &property : PropertiesIn(text)) {
            // Keeps a name once, in order of first use: "play {song}" and "start {song}" together
            // give one property.
            if (!command.Properties.contains(property))
                command.Properties.append(property);
        }
        phrases += listenFor ? 1 : 0;
    }
    // Also reached when an XML error ended the loop early. With no phrase read yet, Failure
    // reports that error; with one or more, the command is returned as read and ReadCommandSet
    // finds the error at its end.
    if (phrases == 0)
        return Failure(reader, QStringLiteral("command %1 listens for nothing").arg(command.Name));
    return {};
}

// Fills set from the CommandSet element the reader stands on. On failure set may be partly filled
// and is of no use to the caller.
QString ReadCommandSet(QXmlStreamReader &reader, CommandSet &set)
{
    set.Name = reader.attributes().value(QStringLiteral("Name")).toString();
    set.Language = reader.attributes().value(QStringLiteral("Language")).toString();
    if (set.Name.isEmpty())
        return Failure(reader, QStringLiteral("a command set without a name"));
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Command")) {
            VoiceCommand command;
            if (const QString failure = ReadCommand(reader, command); !failure.isEmpty())
                return failure;
            set.Commands.append(command);
        } else if (reader.name() == QLatin1String("PhraseList")) {
            const QString label = reader.attributes().value(QStringLiteral("Label")).toString();
            // Labels must be unique within the set, because a second insert into the hash would
            // silently replace the first list.
            if (label.isEmpty() || set.PhraseLists.contains(label))
                return Failure(reader,
                               QStringLiteral("phrase list without a label, or with one used before: %1").arg(label));
            QStringList items;
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("Item"))
                    return Failure(reader,
                                   QStringLiteral("unknown element %1 in phrase list %2").arg(reader.name(), label));
                // An error inside an item is not tested here: the reader then yields no further
                // start element, both loops end and the last line of the method reports it.
                items.append(reader.readElementText().trimmed());
            }
            set.PhraseLists.insert(label, items);
        } else if (reader.name() == QLatin1String("Prefix") || reader.name() == QLatin1String("Example")) {
            reader.skipCurrentElement();
        } else {
            return Failure(reader, QStringLiteral("unknown element %1 in command set %2").arg(reader.name(), set.Name));
        }
    }
    // readNextStartElement returns false for the closing tag and for an error alike, so the two
    // are told apart here.
    return reader.hasError() ? Failure(reader, {}) : QString();
}

// Tests what the XML structure cannot show and stops at the first problem. The sets must already
// be complete, since a phrase list may stand after the command that uses it.
QString Check(const QList<CommandSet> &sets, const QHash<QString, QStringList> &knownCommands)
{
    if (sets.isEmpty())
        return QStringLiteral("no command set");
    for (const CommandSet &set : sets) {
        QSet<QString> seen;
        for (const VoiceCommand &command : set.Commands) {
            // A command routed to a background service is answered without being examined.
            if (command.ServiceTarget.isEmpty() && !knownCommands.contains(command.Name))
                return QStringLiteral("unknown command \"%1\" in %2").arg(command.Name, set.Name);
            // Names are unique per set, not per file, so sets for two languages can both define
            // the same command.
            if (seen.contains(command.Name))
                return QStringLiteral("command %1 defined twice in %2").arg(command.Name, set.Name);
            seen.insert(command.Name);
            // A phrase list of another set does not count: each set has to bring the lists for its
            // own commands.
            for (const QString &property : command.Properties) {
                if (!set.PhraseLists.contains(property))
                    return QStringLiteral("command %1 uses {%2}, which no phrase list of %3 fills")
                        .arg(command.Name, property, set.Name);
            }
            // The opposite direction: if the application expects "play" to have the property
            // "song", a command whose texts contain no {song} is refused. An unlisted name,
            // possible for a service command, yields an empty list and passes.
            for (const QString &property : knownCommands.value(command.Name)) {
                if (!command.Properties.contains(property))
                    return QStringLiteral("command %1 does not fill its property %2").arg(command.Name, property);
            }
        }
    }
    return {};
}

// Writes the layout that InstalledCommands reads: an object with a CommandSets array, whose
// entries hold their Commands. Key names have to change in both places together.
QByteArray Stored(const QList<CommandSet> &sets)
{
    QJsonArray commandSets;
    for (const CommandSet &set : sets) {
        QJsonArray commands;
        for (const VoiceCommand &command : set.Commands) {
            QJsonObject entry{{QStringLiteral("Name"), command.Name},
                              {QStringLiteral("Properties"), QJsonArray::fromStringList(command.Properties)}};
            // Left out when empty; reading the missing key back gives an empty string again.
            if (!command.ServiceTarget.isEmpty())
                entry.insert(QStringLiteral("ServiceTarget"), command.ServiceTarget);
            commands.append(entry);
        }
        QJsonObject phraseLists;
        for (auto list = set.PhraseLists.cbegin(); list != set.PhraseLists.cend(); ++list)
            phraseLists.insert(list.key(), QJsonArray::fromStringList(list.value()));
        commandSets.append(QJsonObject{{QStringLiteral("Name"), set.Name},
                                       {QStringLiteral("Language"), set.Language},
                                       {QStringLiteral("Commands"), commands},
                                       {QStringLiteral("PhraseLists"), phraseLists}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("CommandSets"), commandSets}}).toJson();
}

// Gives the reason for a refusal, or an empty string. Sets are appended while parsing, so they are
// complete only when the result is empty.
QString Validated(const QString &path, const QHash<QString, QStringList> &knownCommands, QList<CommandSet> &sets)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // Refused before anything is read; the limit on read() below also bounds the memory used if
    // the file grows in the meantime.
    if (file.size() > VoiceCommandDefinitionManager::MaxFileBytes)
        return QStringLiteral("the file is larger than %1 bytes").arg(VoiceCommandDefinitionManager::MaxFileBytes);
    QXmlStreamReader reader(file.read(VoiceCommandDefinitionManager::MaxFileBytes));
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("VoiceCommands"))
        return Failure(reader, QStringLiteral("the root element is not VoiceCommands"));
    // Ends at the closing root tag or at an error; the check after the remaining tokens are read
    // catches the latter.
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("CommandSet"))
            return Failure(reader, QStringLiteral("unknown element %1").arg(reader.name()));
        CommandSet set;
        if (const QString failure = ReadCommandSet(reader, set); !failure.isEmpty())
            return failure;
        sets.append(set);
    }
    // The rest of the document must be well-formed too.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return Failure(reader, {});
    return Check(sets, knownCommands);
}

} // namespace

QString VoiceCommandDefinitionManager::StorePath()
{
    return LocalFiles::PathOf(storeName);
}

// Returns an empty string on success. A refused file also removes the definitions installed
// earlier, while a failed write leaves them in place and reports its own reason.
QString
VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(const QString &path,
                                                                 const QHash<QString, QStringList> &knownCommands)
{
    QList<CommandSet> sets;
    const QString failure = Validated(path, knownCommands, sets);
    if (failure.isEmpty()) {
        // A store that cannot be written (a full disk) keeps the definitions installed before.
        if (LocalFiles::WriteAtomically(StorePath(), Stored(sets)))
            return {};
        return QStringLiteral("the installed definitions cannot be stored");
    }
    // What was installed before no longer matches the application's definitions.
    QFile::remove(StorePath());
    return failure;
}

// Joins the commands of all stored sets into one list in stored order, so a name defined in two
// sets appears twice.
QList<VoiceCommand> VoiceCommandDefinitionManager::InstalledCommands()
{
    QFile file(StorePath());
    // A missing, unreadable or oversized store reads as no commands installed.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return {};
    QList<VoiceCommand> commands;
    // Content that is not valid JSON, or lacks the key, turns into an empty array on the way, so
    // the result is an empty list and not an error.
    const QJsonArray sets =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("CommandSets")).toArray();
    for (const QJsonValue &set : sets) {
        for (const QJsonValue &entry : set.toObject().value(QStringLiteral("Commands")).toArray()) {
            VoiceCommand command;
            command.Name = entry.toObject().value(QStringLiteral("Name")).toString();
            command.ServiceTarget = entry.toObject().value(QStringLiteral("ServiceTarget")).toString();
            for (const QJsonValue &property : entry.toObject().value(QStringLiteral("Properties")).toArray())
                command.Properties.append(property.toString());
            // Entries without a name are passed over.
            if (!command.Name.isEmpty())
                commands.append(command);
        }
    }
    return commands;
}

} // namespace Orzola::Platform
