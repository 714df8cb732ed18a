/*
 * Builds file error texts by concatenation. For example, name a.txt and reason Access denied give:
 * Cannot open file "a.txt". Access denied
 */
#include "core/UFileErrors.h"

std::string FileOpenErrorText(const std::string& fileName, const std::string& reason)
{
    return "Cannot open file \"" + fileName + "\". " + reason;
}

std::string FileReadErrorText(const std::string& fileName, const std::string& reason)
{
    return "Cannot read file \"" + fileName + "\". " + reason;
}

std::string FileWriteErrorText(const std::string& fileName, const std::string& reason)
{
    return "Cannot write file \"" + fileName + "\". " + reason;
}
