#pragma once
// The copy a ".drk" file gets beside it before it is read: the path with its last three
// characters replaced by "bak". It is made only where no entry of that name exists in any
// letter case, never through a link, and a copy that cannot be finished is removed. Files of
// 4 GiB or more, which the loader refuses, are not copied.
#include <string>

std::u16string DrkBackupPath(const std::u16string& path);
// Its outcome is not told: the read goes on whether a copy was made or not.
void MakeDrkBackup(const std::u16string& path);
