// The layers hold by themselves: every #include "folder/..." of every source file points at its
// own folder or one its layer may use, as the table in CMakeLists.txt says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Folder -> the folders it may use, from "dir:used,used|dir:|...".
using Layers = std::map<std::string, std::set<std::string>, std::less<>>;

Layers ParseLayers(std::string_view table) {
  Layers layers;
  size_t start = 0;
  while (start <= table.size()) {
    const size_t end = std::min(table.find('|', start), table.size());
    const std::string_view entry = table.substr(start, end - start);
    const size_t colon = entry.find(':');
    std::set<std::string>& uses = layers[std::string(entry.substr(0, colon))];
    if (colon != std::string_view::npos) {
      std::string_view rest = entry.substr(colon + 1);
      while (!rest.empty()) {
        const size_t comma = std::min(rest.find(','), rest.size());
        uses.emplace(rest.substr(0, comma));
        rest.remove_prefix(std::min(comma + 1, rest.size()));
      }
    }
    start = end + 1;
  }
  return layers;
}

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".cc";
}

// Every include of a folder of the table that the including file's folder may not use, as
// "file:line: from -> to", the file relative to `root`, in path order.
std::vector<std::string> UpwardIncludes(const fs::path& root, const Layers& layers) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"/]+)/)");
  std::vector<std::string> found;
  for (const auto& [from, uses] : layers) {
    const fs::path dir = root / from;
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
      const std::string name = it->path().filename().string();
      if (it->is_directory() && (name == "node_modules" || name.starts_with("build"))) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && IsSource(it->path())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream in(file);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        const std::string to = m[1];
        if (to == from || uses.count(to) || !layers.count(to)) continue;
        found.push_back(fs::relative(file, root).generic_string() + ":" + std::to_string(number) +
                        ": " + from + " -> " + to);
      }
    }
  }
  return found;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines)
    out += l + "\n";
  return out;
}

TEST(Layers, NoFileIncludesAFolderItsLayerMayNotUse) {
  const Layers layers = ParseLayers(VARANDEL_LAYER_TABLE);
  ASSERT_TRUE(layers.count("platform") && layers.count("battle") && layers.count("app"));
  EXPECT_TRUE(layers.at("platform").empty()) << "the runtime knows nothing of the game";
  const std::vector<std::string> upward = UpwardIncludes(VARANDEL_SOURCE_DIR, layers);
  EXPECT_TRUE(upward.empty()) << Joined(upward);
}

// A folder of sources the table does not name would escape the check.
TEST(Layers, EveryFolderOfSourcesIsInTheTable) {
  const Layers layers = ParseLayers(VARANDEL_LAYER_TABLE);
  const std::set<std::string> outside = {"tests",   "bench", "tools",  "build",
                                         "content", "docs",  "scripts"};
  for (const auto& entry : fs::directory_iterator(VARANDEL_SOURCE_DIR)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with(".") || name.starts_with("build") ||
        outside.count(name))
      continue;
    bool hasSources = false;
    for (const auto& f : fs::directory_iterator(entry.path()))
      hasSources = hasSources || (f.is_regular_file() && IsSource(f.path()));
    if (hasSources) {
      EXPECT_TRUE(layers.count(name)) << name << " is not in the layer table";
    }
  }
}

// Each folder uses only folders listed before it: the table reads from the bottom up, so no
// two folders can use each other.
TEST(Layers, TheTableRunsOneWay) {
  std::vector<std::string> order;
  std::string_view table = VARANDEL_LAYER_TABLE;
  for (size_t start = 0; start <= table.size();) {
    const size_t end = std::min(table.find('|', start), table.size());
    order.emplace_back(table.substr(start, table.find(':', start) - start));
    start = end + 1;
  }
  const Layers layers = ParseLayers(VARANDEL_LAYER_TABLE);
  for (size_t i = 0; i < order.size(); ++i) {
    for (const std::string& used : layers.at(order[i])) {
      const auto at = std::find(order.begin(), order.end(), used);
      EXPECT_LT(at - order.begin(), static_cast<std::ptrdiff_t>(i))
          << order[i] << " uses " << used << ", which is not below it";
    }
  }
}

// The check itself, on a small tree: what it must name and what it must let through.
TEST(Layers, TheCheckNamesTheFileTheLineAndTheArrow) {
  vdtest::TempDir dir;
  const fs::path root = dir.path();
  auto write = [&](const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  };
  write("platform/Engine.h", "#pragma once\n#include <vector>\n");
  write("battle/Enemy.cpp",
        "#include \"battle/Enemy.h\"\n"          // its own folder
        "#include \"platform/Engine.h\"\n"       // below it
        "#include \"screens/UIManager.h\"\n"     // above it: line 3
        "// #include \"screens/Tutorial.h\"\n"   // a comment
        "#include <screens/Angled.h>\n"          // not one of ours
        "#include \"support/Helper.h\"\n"        // a folder outside the table
        "  #  include \"screens/Spaced.h\"\n");  // above it again: line 7
  write("battle/deep/Nested.h", "#include \"app/Game.h\"\n");
  write("platform/Object.h", "#include \"battle/Enemy.h\"\n");
  write("screens/UIManager.cpp", "#include \"battle/Enemy.h\"\n");
  write("battle/notes.txt", "#include \"screens/UIManager.h\"\n");
  const Layers layers =
      ParseLayers("platform:|battle:platform|screens:battle,platform|app:screens");
  EXPECT_EQ(UpwardIncludes(root, layers), (std::vector<std::string>{
                                              "battle/Enemy.cpp:3: battle -> screens",
                                              "battle/Enemy.cpp:7: battle -> screens",
                                              "battle/deep/Nested.h:1: battle -> app",
                                              "platform/Object.h:1: platform -> battle",
                                          }));
}

TEST(Layers, TheTableReadsEveryEntryWithItsUses) {
  const Layers layers = ParseLayers("platform:|config:platform|battle:config,platform");
  EXPECT_EQ(layers.size(), 3u);
  EXPECT_TRUE(layers.at("platform").empty());
  EXPECT_EQ(layers.at("config"), (std::set<std::string>{"platform"}));
  EXPECT_EQ(layers.at("battle"), (std::set<std::string>{"config", "platform"}));
}

}  // namespace
