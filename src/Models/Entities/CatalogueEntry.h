#pragma once

#include <QObject>
#include <QString>

namespace Orzola {

/// The members that a diet and an allergy of the catalogue share. Stored columns are
/// the Q_PROPERTYs, in declaration order; NameFromResource is not stored.
struct CatalogueEntry
{
    Q_GADGET
    Q_PROPERTY(int Id MEMBER Id)
    Q_PROPERTY(int Index MEMBER Index)
    Q_PROPERTY(QString ResourceKey MEMBER ResourceKey)
    Q_PROPERTY(QString ServerGetName MEMBER ServerGetName)
    Q_PROPERTY(QString ServerPostName MEMBER ServerPostName)

public:
    int Id = 0;
    /// The service's number, sent in search filters and profile updates.
    int Index = 0;
    /// The display name, looked up by ResourceKey when shown.
    QString NameFromResource;
    QString ResourceKey;
    /// The name by which the service lists it in a user profile.
    QString ServerGetName;
    /// The name under which it is sent to the service.
    QString ServerPostName;
};

} // namespace Orzola
