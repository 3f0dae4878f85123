/*
 * Lists the operation names in the order of Entry, whose values index them; a name left out still
 * compiles but shifts those after it.
 */
#include "lfn/file_op_table.h"

namespace webtrawl::lfn {

const std::array<std::string_view, kEntryCount> kOperationNames = {
    "MakeDir",      "RemoveDir",    "ChangeDir",     "CurrentDir",    "OpenBinary",
    "CreateBinary", "EraseFile",    "RenameFile",    "AssignText",    "AssignBinary",
    "CloseBinary",  "ArgCount",     "ArgString",     "GetAttributes", "SetAttributes",
    "GetTimeStamp", "SetTimeStamp", "SearchDirList", "EnvValue",
};

}  // namespace webtrawl::lfn
