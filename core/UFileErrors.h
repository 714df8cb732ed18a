#pragma once
// The texts of file errors, each naming the file and the system's reason.
#include <string>

// 'Cannot open file "<name>". <reason>'
std::string FileOpenErrorText(const std::string& fileName, const std::string& reason);
// 'Cannot read file "<name>". <reason>'
std::string FileReadErrorText(const std::string& fileName, const std::string& reason);
// 'Cannot write file "<name>". <reason>'
std::string FileWriteErrorText(const std::string& fileName, const std::string& reason);
