#pragma once

#include "standin/RequestParser.h"
#include "standin/StandInResponse.h"

#include <QList>
#include <QObject>

#include <functional>

class QTcpSocket;

namespace Orzola::Testing {

/// One client connection of the stand-in: reads requests as they arrive and answers them
/// in order, keeping the connection open between them unless either side asks to close.
class StandInConnection : public QObject
{
    Q_OBJECT

public:
    using Responder = std::function<StandInResponse(const RecordedRequest &)>;

    /// Takes ownership of the socket; the connection deletes itself once the socket closes.
    StandInConnection(QTcpSocket *socket, int id, Responder responder, QObject *parent);

private:
    struct Answer
    {
        StandInResponse Response;
        bool HeadOnly = false;
        bool Close = false;
    };

    void ReadRequests();
    void SendNext();
    void SendFirst();
    /// Whether the connection takes further requests after this answer.
    bool Write(const Answer &answer);
    /// Keeps sending what a trickling or endless answer has left, for as long as the client reads.
    void Stream(QByteArray rest, StandInResponse::Breakage breakage);

    QTcpSocket *m_socket;
    int m_id;
    Responder m_responder;
    RequestParser m_parser;
    QList<Answer> m_answers;
    bool m_sending = false;
    bool m_readingDone = false;
};

} // namespace Orzola::Testing
