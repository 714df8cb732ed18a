/*
 * Reads a name=value flag, with false as TextToBool's fallback.
 */
#include "db/UTableInfo.h"

#include "core/UBoolText.h"
#include "core/UNameValueList.h"

bool GetListFlag(const TStringList& list, std::string_view name)
{
    return TextToBool(GetListValue(list, name), false);
}
