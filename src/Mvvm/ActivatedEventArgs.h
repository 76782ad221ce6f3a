#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace Orzola::Mvvm {

enum class ActivationKind { Launch, VoiceCommand, Protocol, ToastNotification };

/// What the process was doing before this activation reached it.
enum class ApplicationExecutionState { NotRunning, Running, Suspended };

/// One launch or activation, as the process entry or a second instance hands it over.
struct ActivatedEventArgs
{
    ActivationKind Kind = ActivationKind::Launch;
    ApplicationExecutionState PreviousExecutionState = ApplicationExecutionState::NotRunning;
    /// The launch or toast argument.
    QString Arguments;
    /// The link of a protocol activation, as text.
    QString Uri;
    /// The voice command's name and its semantic properties (name → values).
    QString CommandName;
    QHash<QString, QStringList> SemanticProperties;
};

} // namespace Orzola::Mvvm
