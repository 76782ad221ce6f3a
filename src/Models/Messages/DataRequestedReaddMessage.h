#pragma once

namespace Orzola {

/// The invitation was shared; screens offer their own share content again.
struct DataRequestedReaddMessage
{
};

} // namespace Orzola
