#pragma once
// The edit states of a set of rows: browsing, editing the current row, or
// a new row not posted yet.
enum class TRecordState { Browse, Edit, Insert };
