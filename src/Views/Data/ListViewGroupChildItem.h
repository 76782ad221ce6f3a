/*
 * Holds a key and a content value that QML can read but not write, since neither property has a
 * WRITE accessor. Changes come from C++ through the setters, and the signals tell bindings to read
 * again.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Data {

/// The one child of a grouped-list item: the key that names its template, and its content.
class ListViewGroupChildItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its group")
    Q_PROPERTY(QString Key READ Key NOTIFY KeyChanged FINAL)
    Q_PROPERTY(QVariant Content READ Content NOTIFY ContentChanged FINAL)

public:
    explicit ListViewGroupChildItem(const QString &key, QObject *parent = nullptr)
        : QObject(parent)
        , _key(key)
    {
    }

    QString Key() const { return _key; }
    // Stores and signals even when the key is unchanged, so bindings are evaluated again on each
    // call; SetContent does the same.
    void SetKey(const QString &key)
    {
        _key = key;
        Q_EMIT KeyChanged();
    }
    QVariant Content() const { return _content; }
    void SetContent(const QVariant &content)
    {
        _content = content;
        Q_EMIT ContentChanged();
    }

Q_SIGNALS:
    void KeyChanged();
    void ContentChanged();

private:
    QString _key;
    QVariant _content;
};

} // namespace Orzola::Views::Data
