#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Orzola {

/// The address of one page of a collection's recipes: offset 0 and limit 10 unless set.
class MyZofsUriBuilder
{
public:
    /// Throws as PathSegment::Encode for an unfit user or collection name.
    MyZofsUriBuilder(const QString &username, const QString &collectionName);

    MyZofsUriBuilder &WithStart(int start);
    MyZofsUriBuilder &WithLimit(int limit);

    QUrl Build() const;

private:
    QByteArray MyZofsUrl;
    QByteArray _username;
    QByteArray _collectionName;
    int _start = 0;
    int _limit = 10;
};

} // namespace Orzola
