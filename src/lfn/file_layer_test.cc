#include "lfn/file_layer.h"

#include <gtest/gtest.h>

#include <functional>

#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using Log = std::vector<std::string>;
using webtrawl::testing::Fail;
using webtrawl::testing::ScriptedLayer;

// Far beyond 255 characters, its components within them.
const std::string kLeaf = std::string(200, 'f') + ".htm";
const std::string kLong = "C:\\" + std::string(200, 'd') + "\\" + kLeaf;
const std::string kOther = kLong + "2";

// Each call's service and the names it got: "L" for kLong, "L2" for kOther, "leaf" for kLeaf,
// else the name's length.
Log NamesGot(const ScriptedLayer& t) {
  Log out;
  for (const auto& call : t.dos.Calls()) {
    std::string line = call.text.substr(0, call.text.find(' '));
    for (const std::string* name : {&call.ds_dx, &call.ds_si, &call.es_di}) {
      if (name->empty()) continue;
      line += " ";
      if (*name == kLong) {
        line += "L";
      } else if (*name == kOther) {
        line += "L2";
      } else if (*name == kLeaf) {
        line += "leaf";
      } else {
        line += std::to_string(name->size());
      }
    }
    out.push_back(line);
  }
  return out;
}

struct WholeCase {
  const char* what;
  std::function<void(ScriptedLayer&)> call;
  Log got;
};

// No long-name service gets a cut name: a cut one names another file, or none.
TEST(FileLayer, NamesReachTheLongServicesWhole) {
  auto bound = [](ScriptedLayer& t) {
    BinaryFile f;
    t.layer.AssignBinary(f, kLong);
    return f;
  };
  const WholeCase cases[] = {
      {"OpenBinary",
       [&](ScriptedLayer& t) {
         BinaryFile f = bound(t);
         t.layer.OpenBinary(f, 1);
       },
       {"716C L"}},
      {"CreateBinary",
       [&](ScriptedLayer& t) {
         BinaryFile f = bound(t);
         t.layer.CreateBinary(f, 1);
       },
       {"7141 L", "716C L"}},
      {"text Rewrite",
       [](ScriptedLayer& t) {
         TextFile f;
         t.layer.AssignText(f, kLong);
         t.layer.Rewrite(f);
       },
       {"7141 L", "716C L"}},
      {"RenameFile",
       [&](ScriptedLayer& t) {
         BinaryFile f = bound(t);
         t.layer.RenameFile(f, kOther);
       },
       {"7156 L L2"}},
      {"attributes and time stamp",
       [&](ScriptedLayer& t) {
         BinaryFile f = bound(t);
         std::uint16_t attributes;
         t.layer.GetAttributes(f, attributes);
         t.layer.SetAttributes(f, 0x20);
         t.layer.SetTimeStamp(f, 0);
       },
       {"7143 L", "7143 L", "7143 L"}},
      {"FindFirst",
       [](ScriptedLayer& t) {
         FindRecord rec;
         t.layer.FindFirst(kLong, 0x37, rec);
       },
       {"714E L"}},
      {"directories",
       [](ScriptedLayer& t) {
         t.layer.MakeDir(kLong);
         t.layer.RemoveDir(kLong);
         t.layer.ChangeDir(kLong);
       },
       {"7139 L", "713A L", "0E", "19", "713B L"}},
      {"LongPath and FullPath",
       [](ScriptedLayer& t) {
         // Too long for the answer: the platform fails it, and the path comes back as given.
         EXPECT_EQ(t.layer.LongPath(kLong), kLong);
         EXPECT_EQ(t.layer.LastDosError(), 3);
         EXPECT_EQ(t.layer.FullPath(kLong), kLong);
       },
       {"7160 L", "7160 L"}},
      {"SearchDirList",
       [](ScriptedLayer& t) {
         t.dos.Queue(0x7143, Fail(2));
         EXPECT_EQ(t.layer.SearchDirList(kLeaf, "C:\\" + std::string(200, 'd')), kLong);
       },
       {"7143 leaf", "7143 L"}},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedLayer t(true);
    c.call(t);
    EXPECT_EQ(NamesGot(t), c.got);
  }
}

}  // namespace
}  // namespace webtrawl::lfn
