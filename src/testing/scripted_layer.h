// A long-name layer on the scripted DOS services, its back end already chosen, with an empty log.
#ifndef WEBTRAWL_TESTING_SCRIPTED_LAYER_H_
#define WEBTRAWL_TESTING_SCRIPTED_LAYER_H_

#include <string>
#include <vector>

#include "common/console.h"
#include "lfn/file_layer.h"
#include "testing/scripted_dos.h"
#include "testing/string_sink.h"

namespace webtrawl::testing {

struct ScriptedLayer {
  explicit ScriptedLayer(bool long_names, std::string tail = {}) {
    if (long_names) dos.Windows();
    dos.SetTail(std::move(tail));
    layer.SelectBackEnd();
    dos.ClearLog();
  }

  // The service numbers of the calls so far ("716C", "3D").
  std::vector<std::string> Services() const {
    std::vector<std::string> out;
    for (const std::string& line : dos.Log()) out.push_back(line.substr(0, line.find(' ')));
    return out;
  }

  ScriptedDos dos;
  testing::StringConsole console;
  lfn::FileLayer layer{dos, console};
};

}  // namespace webtrawl::testing

#endif  // WEBTRAWL_TESTING_SCRIPTED_LAYER_H_
