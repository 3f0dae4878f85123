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

// Each call's service (with its registers when `registers`) and the names it got, each shown by
// its label in `known`, else by its length.
Log NamesGot(const ScriptedLayer& t, const std::vector<std::pair<std::string, std::string>>& known,
             bool registers = false) {
  Log out;
  for (const auto& call : t.dos.Calls()) {
    std::string line = call.text.substr(0, call.text.find(registers ? " \"" : " "));
    for (const std::string* name : {&call.ds_dx, &call.ds_si, &call.es_di}) {
      if (name->empty()) continue;
      std::string shown = std::to_string(name->size());
      for (const auto& [text, label] : known) {
        if (*name == text) shown = label;
      }
      line += " " + shown;
    }
    out.push_back(line);
  }
  return out;
}

Log NamesGot(const ScriptedLayer& t) {
  return NamesGot(t, {{kLong, "L"}, {kOther, "L2"}, {kLeaf, "leaf"}});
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
       {"716C L"}},
      {"text Rewrite",
       [](ScriptedLayer& t) {
         TextFile f;
         t.layer.AssignText(f, kLong);
         t.layer.Rewrite(f);
       },
       {"716C L"}},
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

struct FallBackCase {
  const char* what;
  std::uint16_t unsupported;  // the long service that answers 7100h
  std::function<void(ScriptedLayer&)> call;
  Log got;
};

// A long name kept beside its DisplayName: when a long service is missing, the short-name
// implementation serves with the name field, while the text driver opens itself on the whole
// name (it is the long-name driver still, only without 716Ch).
TEST(FileLayer, FallBacksWithAKeptLongName) {
  const std::string name =
      "C:\\web site\\a directory with a rather long name\\another one\\page with a long name.html";
  const std::string display = "C:\\...\\page with a long name.html";
  auto bound = [&](ScriptedLayer& t) {
    BinaryFile f;
    t.layer.AssignBinary(f, name);
    return f;
  };
  auto text = [&](void (FileLayer::*open)(TextFile&)) {
    return [&, open](ScriptedLayer& t) {
      TextFile f;
      t.layer.AssignText(f, name);
      (t.layer.*open)(f);
      EXPECT_EQ(t.layer.IoResult(), 0);
      EXPECT_EQ(f.mode, open == &FileLayer::Reset ? FileMode::kInput : FileMode::kOutput);
      EXPECT_EQ(f.handle, 5);
    };
  };
  const FallBackCase cases[] = {
      {"erase",
       0x7141,
       [&](ScriptedLayer& t) {
         BinaryFile f = bound(t);
         t.layer.EraseFile(f);
       },
       {"7141 SI=0000 long", "41 display"}},
      {"open",
       0x716C,
       [&](ScriptedLayer& t) {
         BinaryFile f = bound(t);
         t.layer.OpenBinary(f, 1);
       },
       {"716C BX=0020 CX=0000 DX=0001 DI=0000 long", "3D AL=00 display"}},
      {"create",
       0x716C,
       [&](ScriptedLayer& t) {
         BinaryFile f = bound(t);
         t.layer.CreateBinary(f, 1);
       },
       {"716C BX=0020 CX=0000 DX=0012 DI=0000 long", "3C CX=0000 display"}},
      {"rename",
       0x7156,
       [&](ScriptedLayer& t) {
         BinaryFile f = bound(t);
         t.layer.RenameFile(f, "new.htm");
         EXPECT_EQ(f.name, "new.htm");
         EXPECT_EQ(f.long_name, "");
       },
       {"7156 long 7", "56 display 7"}},
      {"text create",
       0x716C,
       text(&FileLayer::Rewrite),
       {"716C BX=0031 CX=0000 DX=0012 DI=0000 long", "3C CX=0000 long"}},
      {"text input",
       0x716C,
       text(&FileLayer::Reset),
       {"716C BX=0020 CX=0000 DX=0001 DI=0000 long", "3D AL=00 long"}},
      {"text append",
       0x716C,
       text(&FileLayer::Append),
       {"716C BX=0031 CX=0000 DX=0001 DI=0000 long", "3D AL=01 long",
        "42 AL=02 BX=0005 CX=0000 DX=0000"}},
  };
  for (const FallBackCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedLayer t(true);
    t.dos.Queue(c.unsupported, webtrawl::testing::Unsupported());
    c.call(t);
    EXPECT_EQ(NamesGot(t, {{name, "long"}, {display, "display"}}, true), c.got);
  }
}

// 30h answers the major version in AL and the minor in AH: only AL decides whether the
// environment holds the program's path (DOS 3 and later).
TEST(FileLayer, ShortArgumentZeroReadsTheMajorVersionFromAL) {
  const std::pair<std::uint16_t, bool> cases[] = {
      {0x0A02, false}, {0x0302, false}, {0x0003, true}, {0x0005, true}, {0x0A07, true}};
  for (const auto& [ax, has_path] : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "AX " << ax);
    ScriptedLayer t(false);
    t.dos.SetEnvironment({"PATH=C:\\DOS"}, "C:\\WEBTRAWL.EXE");
    t.dos.Queue(0x30, webtrawl::testing::Ax(ax));
    EXPECT_EQ(t.layer.ArgString(0), has_path ? "C:\\WEBTRAWL.EXE" : "");
    EXPECT_EQ(t.Services(), Log{"30"});
  }
}

}  // namespace
}  // namespace webtrawl::lfn
