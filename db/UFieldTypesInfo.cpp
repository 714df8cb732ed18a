/*
 * Clear empties all three lists at once, leaving an object with no fields.
 */
#include "db/UFieldTypesInfo.h"

void TFieldTypesInfo::Clear()
{
    AllFields.clear();
    LobFields.clear();
    NameFields.clear();
}
