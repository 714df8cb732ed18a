#include "db/UTableInfo.h"

#include "core/UNameValueList.h"

bool GetListFlag(const TStringList& list, std::string_view name)
{
    return TextToBoolDef(GetListValue(list, name), false);
}
