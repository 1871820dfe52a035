// The overlay on the shipping platform itself: the font path that the
// process-attach notification builds, and zamow32.dll as the loader sees it,
// loaded beside the stand-in binkw32.dll.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "overlay/src/lifecycle.h"
#include "overlay/src/platform.h"
#include "overlay/src/video_library.h"
#include "tests/support/test_support.h"

using namespace zamo::overlay;

namespace {

const uint32_t kPitch = 2560, kRows = 480;  // 640 x 480, 4 bytes per pixel
const uint32_t kBandOffset = 1105920;       // bytes: row 432
const VideoWord kFourBytesPerPixel = 4;     // the stand-in's copy flags

typedef VideoWord(__stdcall* OpenFunction)(VideoWord path, VideoWord flags);
typedef VideoWord(__stdcall* CopyFunction)(VideoWord handle, VideoWord destination, VideoWord pitch, VideoWord height,
                                           VideoWord x, VideoWord y, VideoWord flags);
typedef VideoWord(__stdcall* CloseFunction)(VideoWord handle);

// The DLL beside this test program, where the build puts a copy of it.
std::string OverlayDllPath() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return (std::filesystem::path(std::string(path, length)).parent_path() / "zamow32.dll").string();
}

// zamow32.dll loaded for the life of the object: its process attach runs in
// the current directory of the moment of construction.
class LoadedOverlay {
 public:
  LoadedOverlay() : module_(LoadLibraryA(OverlayDllPath().c_str())) {}
  ~LoadedOverlay() {
    if (module_) FreeLibrary(module_);
  }
  LoadedOverlay(const LoadedOverlay&) = delete;
  LoadedOverlay& operator=(const LoadedOverlay&) = delete;

  bool loaded() const { return module_ != nullptr; }
  FARPROC Find(const char* name) const { return GetProcAddress(module_, name); }
  template <typename Function>
  Function FindAs(const char* name) const {
    // Through the generic function type: the compiler takes a cast from it
    // to any function type as deliberate.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)(void)>(Find(name)));
  }

  // Opens `movie`, whose subtitle file shows a cue from frame 1, copies its
  // first frame and closes it; returns how many bytes of the band were drawn.
  size_t DrawnBandBytes(const std::string& movie) const {
    OpenFunction open = FindAs<OpenFunction>("_ZamoOpen@8");
    CopyFunction copy = FindAs<CopyFunction>("_ZamoCopyToBuffer@28");
    CloseFunction close = FindAs<CloseFunction>("_ZamoClose@4");
    if (!open || !copy || !close) return SIZE_MAX;
    std::vector<uint8_t> destination(size_t(kPitch) * kRows, 0xAB);
    VideoWord handle = open(reinterpret_cast<VideoWord>(movie.c_str()), 0);
    copy(handle, reinterpret_cast<VideoWord>(destination.data()), kPitch, kRows, 0, 0, kFourBytesPerPixel);
    close(handle);
    size_t drawn = 0;
    for (size_t i = kBandOffset; i < destination.size(); ++i) drawn += destination[i] != 0;
    return drawn;
  }

 private:
  HMODULE module_;
};

uint16_t FpuControlWord() {
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void SetFpuControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

DWORD WINAPI StoreThreadControlWord(LPVOID out) {
  *static_cast<uint16_t*>(out) = FpuControlWord();
  return 0;
}

// The control word that a thread started now begins with.
uint16_t NewThreadControlWord() {
  uint16_t word = 0;
  HANDLE thread = CreateThread(nullptr, 0, StoreThreadControlWord, &word, 0, nullptr);
  if (!thread) return 0;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return word;
}

class DllEntry : public testing::Test {
 protected:
  DllEntry() : dir_(true) {
    dir_.Write("intro.bik", "movie");
    dir_.Write("intro.bis", "{1}{9}Where are you going?\n");
  }
  std::string Movie() const { return dir_.File("intro.bik"); }

  ScopedTempDir dir_;
};

TEST_F(DllEntry, LoaderFindsEveryExportUnderItsDecoratedName) {
  LoadedOverlay overlay;
  ASSERT_TRUE(overlay.loaded()) << "LoadLibrary failed with error " << GetLastError();
#define EXPECT_EXPORT(name, words) \
  { \
    const std::string decorated = "_Zamo" #name "@" + std::to_string((words)*4); \
    EXPECT_NE(overlay.Find(decorated.c_str()), nullptr) << decorated; \
    EXPECT_EQ(overlay.Find("Zamo" #name), nullptr) << "plain name of " << decorated; \
  }
  VIDEO_LIBRARY_FUNCTIONS(EXPECT_EXPORT)
#undef EXPECT_EXPORT
}

TEST_F(DllEntry, FontPathIsFixedWhenTheDllIsLoaded) {
  dir_.CopyFont();
  {
    LoadedOverlay overlay;
    ASSERT_TRUE(overlay.loaded());
    EXPECT_GT(overlay.DrawnBandBytes(Movie()), 0u) << "the font beside the movie at load is used";
    // Moving to a directory without a font doesn't move the path.
    ScopedTempDir elsewhere(true);
    EXPECT_GT(overlay.DrawnBandBytes(Movie()), 0u);
  }
  // Loaded again from a directory without a font: nothing is drawn.
  ScopedTempDir without_font(true);
  LoadedOverlay overlay;
  ASSERT_TRUE(overlay.loaded());
  EXPECT_EQ(overlay.DrawnBandBytes(Movie()), 0u);
}

// The MinGW runtime linked into the DLL holds _fpreset, which would put the
// FPU into 64-bit precision; the software's own setting must survive.
TEST_F(DllEntry, FpuControlWordIsLeftAsTheSoftwareSetIt) {
  const uint16_t kSoftwareControlWord = 0x027F;  // 53-bit precision, as Visual C++ programs run
  dir_.CopyFont();
  const uint16_t saved = FpuControlWord();
  SetFpuControlWord(kSoftwareControlWord);
  const uint16_t new_thread_before = NewThreadControlWord();
  {
    LoadedOverlay overlay;
    ASSERT_TRUE(overlay.loaded());
    EXPECT_EQ(FpuControlWord(), kSoftwareControlWord) << "after the load";
    EXPECT_EQ(NewThreadControlWord(), new_thread_before) << "in a thread started while it is loaded";
    EXPECT_GT(overlay.DrawnBandBytes(Movie()), 0u);
    EXPECT_EQ(FpuControlWord(), kSoftwareControlWord) << "after open, a drawing copy and close";
  }
  EXPECT_EQ(FpuControlWord(), kSoftwareControlWord) << "after the unload";
  SetFpuControlWord(saved);
}

TEST(PlatformWin32, FontPathOfADriveRootHoldsTwoSeparators) {
  char previous[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryA(sizeof previous, previous), 0u);
  const std::string root = std::string(previous, 3);  // "Z:\"
  ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
  FontContext font = {};
  BuildFontPath(font);
  SetCurrentDirectoryA(previous);
  EXPECT_EQ(std::string(font.font_path), root + "\\subfont.ttf");
}

TEST(PlatformWin32, CurrentDirectoryThatDoesNotFitGivesNothing) {
  char previous[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(sizeof previous, previous);
  ASSERT_GT(length, 3u);
  char buffer[4] = "xyz";
  EXPECT_FALSE(PlatformCurrentDirectory(buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], '\0');
  std::vector<char> exact(length + 1);
  EXPECT_TRUE(PlatformCurrentDirectory(exact.data(), length + 1));
  EXPECT_STREQ(exact.data(), previous);
}

}  // namespace
