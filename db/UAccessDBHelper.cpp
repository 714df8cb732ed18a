/*
 * Implements the Access dialect's name quoting with brackets and its row limit through the shared
 * select-top helper.
 */
#include "db/UAccessDBHelper.h"

#include "db/UDialectText.h"

std::string TAccessDBHelper::QuoteName(const std::string& name) const
{
    return EncloseName(name, '[', ']');
}

std::string TAccessDBHelper::AddRowLimit(const std::string& sql, int count) const
{
    return AddSelectTop(sql, count);
}
