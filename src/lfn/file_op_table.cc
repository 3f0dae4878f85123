#include "lfn/file_op_table.h"

namespace webtrawl::lfn {

const std::array<Operation, kEntryCount> kOperations = {{
    {"MakeDir", false},      {"RemoveDir", false},     {"ChangeDir", false},
    {"CurrentDir", false},   {"OpenBinary", true},     {"CreateBinary", true},
    {"EraseFile", true},     {"RenameFile", false},    {"AssignText", true},
    {"AssignBinary", true},  {"CloseBinary", true},    {"ArgCount", true},
    {"ArgString", true},     {"GetAttributes", false}, {"SetAttributes", false},
    {"GetTimeStamp", false}, {"SetTimeStamp", false},  {"SearchDirList", false},
    {"EnvValue", false},
}};

}  // namespace webtrawl::lfn
