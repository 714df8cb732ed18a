#pragma once
// The read-only name of TDbBlob that the SQL window's grid uses.
#include "platform/sqlite/UDbBlob.h"

class TDbBlobReader : public TDbBlob {
public:
    using TDbBlob::TDbBlob;
};
