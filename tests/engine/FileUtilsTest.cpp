// FileUtils tests: search-path order, the file-name lookup table, full paths, reads, writable path, asset root.
#include "engine/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/FilesTestSupport.h"

namespace {

using engine::FileUtils;
using files_test::ErrorLog;
using files_test::ScopedEnv;
using files_test::TempDir;

const std::string kAssets = std::string(LUMORA_TEST_FIXTURES) + "/files/assets/";

// Points the process-wide FileUtils at the fixture assets and puts everything back afterwards.
class FilesFileUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = files().getAssetRoot();
    m_paths = files().getSearchPaths();
    m_lookup = files().getFilenameLookupDictionary();
    files().setAssetRoot(kAssets);
    files().setSearchPaths({});
    files().setFilenameLookupDictionary({});
  }
  void TearDown() override {
    files().setAssetRoot(m_root);
    files().setSearchPaths(m_paths);
    files().setFilenameLookupDictionary(m_lookup);
    files().setWritablePath("");
  }
  static FileUtils& files() { return FileUtils::getInstance(); }

 private:
  std::string m_root;
  std::vector<std::string> m_paths;
  std::map<std::string, std::string> m_lookup;
};

TEST_F(FilesFileUtils, SearchPathsAreTriedInOrderThenTheAssetRoot) {
  struct Case {
    std::vector<std::string> paths;
    std::string name;
    std::string expectedText;
  };
  const Case cases[] = {
      {{"share/", "images/"}, "both.txt", "first search path\n"},
      {{"images", "share"}, "both.txt", "second search path\n"},
      {{"hd/"}, "images/piece.txt", "sharp picture\n"},
      {{}, "images/piece.txt", "plain picture\n"},
      {{kAssets + "hd"}, "images/piece.txt", "sharp picture\n"},
      {{"share/", "images/"}, "root-only.txt", "only at the root\n"},
      {{"share/"}, "share/stage.txt", "catalogue in share\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " via " + (c.paths.empty() ? "(none)" : c.paths.front()));
    files().setSearchPaths(c.paths);
    EXPECT_EQ(files().getStringFromFile(c.name), c.expectedText);
  }
}

TEST_F(FilesFileUtils, AddSearchPathPutsPathsAtEitherEndOnce) {
  files().setSearchPaths({"share"});
  files().addSearchPath("images");
  files().addSearchPath("hd/", true);
  files().addSearchPath("share/");
  EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"hd/", "share/", "images/"}));
  EXPECT_EQ(files().fullPathForFilename("both.txt"), kAssets + "share/both.txt");
  files().addSearchPath("images/", true);
  EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"hd/", "share/", "images/"}));
}

TEST_F(FilesFileUtils, LookupTableRenamesOnceBeforeSearching) {
  ASSERT_TRUE(files().loadFilenameLookupFile("fileLookup.plist"));
  files().setSearchPaths({"hd/"});
  struct Case {
    std::string name;
    std::string expectedPath;  // "" = not found
  };
  const Case cases[] = {
      {"old-name.txt", kAssets + "images/renamed.txt"},
      // The replacement is used as written: "chained.txt" -> "old-name.txt" is not looked up again.
      {"chained.txt", ""},
      // A replacement that is missing is not found, even though the original name exists.
      {"root-only.txt", ""},
      // The lookup comes before the search paths: hd/ holds images/piece.txt but the table says otherwise.
      {"images/piece.txt", kAssets + "share/stage.txt"},
      {"share/stage.txt", kAssets + "share/stage.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorLog errors;
    EXPECT_EQ(files().fullPathForFilename(c.name), c.expectedPath);
    EXPECT_EQ(files().isFileExist(c.name), !c.expectedPath.empty());
    EXPECT_EQ(errors.lines().empty(), !c.expectedPath.empty());
  }
  EXPECT_EQ(files().lookupFilename("chained.txt"), "old-name.txt");
  EXPECT_EQ(files().lookupFilename("unlisted.txt"), "unlisted.txt");
}

TEST_F(FilesFileUtils, FaultyLookupFileIsRefusedAndTheTableKept) {
  ASSERT_TRUE(files().loadFilenameLookupFile("lookup/good.plist"));
  const char* faulty[] = {"lookup/wrong-version.plist", "lookup/no-metadata.plist",
                          "lookup/no-filenames.plist",  "lookup/entry-not-string.plist",
                          "lookup/not-xml.plist",       "lookup/no-plist-root.plist",
                          "lookup/absent.plist"};
  for (const char* name : faulty) {
    SCOPED_TRACE(name);
    ErrorLog errors;
    EXPECT_FALSE(files().loadFilenameLookupFile(name));
    EXPECT_FALSE(errors.lines().empty());
    EXPECT_EQ(files().lookupFilename("old-name.txt"), "images/piece.txt");
  }
}

TEST_F(FilesFileUtils, FullPathOfAbsoluteAndMissingNames) {
  const std::string absolute = kAssets + "images/piece.txt";
  EXPECT_EQ(files().fullPathForFilename(absolute), absolute);
  struct Case {
    std::string name;
    std::string logged;
  };
  const Case missing[] = {
      {kAssets + "images/none.txt", "images/none.txt"},
      {"images/none.txt", "images/none.txt"},
      {"share", "share"},  // a folder is not a file
  };
  for (const Case& c : missing) {
    SCOPED_TRACE(c.name);
    ErrorLog errors;
    EXPECT_FALSE(files().isFileExist(c.name));
    EXPECT_TRUE(errors.lines().empty()) << "asking whether a file exists logs nothing";
    EXPECT_EQ(files().fullPathForFilename(c.name), "");
    EXPECT_TRUE(errors.mentions(c.logged));
  }
  EXPECT_EQ(files().fullPathForFilename(""), "");
}

TEST_F(FilesFileUtils, WholeFileReadsKeepEveryByteAndFailCleanly) {
  const std::vector<uint8_t> bytes = files().getDataFromFile("images/bytes.bin");
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x01, 0x02, 0xff, ' ', 'b', 'i', 'n', 'a', 'r', 'y', '\n'}));

  ErrorLog errors;
  std::string out = "untouched";
  EXPECT_FALSE(files().getContents("images/none.bin", out));
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(files().getStringFromFile("images/none.bin"), "");
  EXPECT_TRUE(files().getDataFromFile("images/none.bin").empty());
  EXPECT_TRUE(errors.mentions("images/none.bin"));
}

TEST_F(FilesFileUtils, WritablePathIsMadeOnDemandWithTrailingSlash) {
  const TempDir temp;
  struct Case {
    const char* label;
    std::string override_;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
  };
  const Case cases[] = {
      {"data-dir override", temp / "data/dir", temp / "xdg", temp / "home", temp / "data/dir/"},
      {"XDG data home", "", temp / "xdg", temp / "home", temp / "xdg/lumora/"},
      {"home", "", std::nullopt, temp / "home", temp / "home/.local/share/lumora/"},
      {"relative XDG is ignored", "", "relative/xdg", temp / "home2", temp / "home2/.local/share/lumora/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
    const ScopedEnv home("HOME", c.home);
    files().setWritablePath(c.override_);
    EXPECT_EQ(files().getWritablePath(), c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
  }
}

TEST_F(FilesFileUtils, WriteStringToFileReplacesWholeFiles) {
  const TempDir temp;
  const std::string target = temp / "params.json";
  ASSERT_TRUE(files().writeStringToFile("first", target));
  ASSERT_TRUE(files().writeStringToFile("second, longer", target));
  EXPECT_EQ(files().getStringFromFile(target), "second, longer");
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));

  ErrorLog errors;
  EXPECT_FALSE(files().writeStringToFile("lost", temp / "no-such-folder/params.json"));
  EXPECT_TRUE(errors.mentions("no-such-folder/params.json"));
}

TEST(FilesAssetRoot, ChosenFromOptionThenEnvironmentThenBesideExecutableThenSourceTree) {
  const TempDir temp;
  std::filesystem::create_directories(temp / "option");
  std::filesystem::create_directories(temp / "env");
  std::filesystem::create_directories(temp / "bin/assets");
  std::filesystem::create_directories(temp / "bare");
  const std::string withAssets = temp / "bin/lumora";
  const std::string withoutAssets = temp / "bare/lumora";
  struct Case {
    const char* label;
    std::string option;
    std::optional<std::string> env;
    std::string argv0;
    std::string expected;
  };
  const Case cases[] = {
      {"option first", temp / "option", temp / "env", withAssets, temp / "option/"},
      {"then the environment", "", temp / "env", withAssets, temp / "env/"},
      {"empty environment is unset", "", "", withAssets, temp / "bin/assets/"},
      {"then beside the executable", "", std::nullopt, withAssets, temp / "bin/assets/"},
      {"then the source tree", "", std::nullopt, withoutAssets,
       std::filesystem::path(LUMORA_SOURCE_ASSETS).lexically_normal().string() + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedEnv env("LUMORA_ASSETS", c.env);
    EXPECT_EQ(FileUtils::resolveAssetRoot(c.option, c.argv0.c_str()), c.expected);
  }
}

TEST(FilesAssetRoot, MissingChosenFolderIsKeptButReported) {
  const TempDir temp;
  const ScopedEnv env("LUMORA_ASSETS", std::nullopt);
  ErrorLog errors;
  EXPECT_EQ(FileUtils::resolveAssetRoot(temp / "typo", nullptr), temp / "typo/");
  EXPECT_TRUE(errors.mentions("typo"));
}

}  // namespace
