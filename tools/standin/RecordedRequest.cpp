/*
 * Splits the target at its first "?" on each call: "/a?b=1?c" gives the path "/a" and the query
 * "b=1?c".
 */
#include "standin/RecordedRequest.h"

namespace Orzola::Testing {

QByteArray RecordedRequest::Path() const
{
    const qsizetype mark = Target.indexOf('?');
    return mark < 0 ? Target : Target.left(mark);
}

QByteArray RecordedRequest::RawQuery() const
{
    const qsizetype mark = Target.indexOf('?');
    return mark < 0 ? QByteArray() : Target.mid(mark + 1);
}

} // namespace Orzola::Testing
