/*
 * Answers table and view listings from the connection's "Tables" metadata, filtered by catalog
 * (the connection's database), by the schema as FormatObjectName formats it, and by object type.
 */
#include "db/UUniDBDictionary.h"

#include "db/UDBUtils.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbMetaData.h"
#include "platform/sqlite/UDbQuery.h"

std::string TUniDBDictionary::GetConnectionCaption() const
{
    return GetConnectionText(*RequireConnection());
}

TStringList TUniDBDictionary::GetTables(const std::string& schema)
{
    return GetObjectNames(schema, "TABLE");
}

TStringList TUniDBDictionary::GetViews(const std::string& schema)
{
    return GetObjectNames(schema, "VIEW");
}

TStringList TUniDBDictionary::GetObjectNames(const std::string& schema, const std::string& tableType)
{
    TDbMetaData meta(RequireConnection());
    meta.SetMetaDataKind("Tables");
    meta.SetRestriction("TABLE_CATALOG", RequireConnection()->GetDatabase());
    meta.SetRestriction("TABLE_SCHEMA", FormatObjectName(schema));
    meta.SetRestriction("TABLE_TYPE", tableType);
    meta.Open();
    TStringList names;
    // Collects TABLE_NAME from each metadata row until the end.
    for (; !meta.Eof(); meta.Next())
        names.push_back(meta.GetFieldValue("TABLE_NAME"));
    return names;
}

std::unique_ptr<TDbQuery> TUniDBDictionary::CreateQuery() const
{
    return std::make_unique<TDbQuery>(RequireConnection());
}
