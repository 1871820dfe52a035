// CLI11 with the tools' conventions around it.
#include "cli.h"

#include <vector>

#include "zamo_version.h"

namespace zamo {

namespace {

// CLI11 messages may span lines; the tools promise one.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The first argument that looks like an option the tool does not have, or
// empty. CLI11 would name a missing required argument first; the option
// that was mistyped is the better news.
std::string UnknownOption(const CLI::App& app, int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    // "-" alone is a file name by custom, "-5" a number.
    if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) continue;
    const std::string name = arg.substr(0, arg.find('='));
    if (!app.get_option_no_throw(name)) return name;
  }
  return std::string();
}

}  // namespace

std::string VersionText(const std::string& tool) { return tool + " " + kZamoVersion; }

bool ParseCommandLine(CLI::App& app, int argc, const char* const* argv, std::string& out, std::string& err,
                      int& exit_status) {
  app.allow_windows_style_options(false);
  if (!app.get_option_no_throw("--version")) app.set_version_flag("--version", VersionText(app.get_name()));
  // CLI11 takes its arguments last first.
  std::vector<std::string> arguments;
  for (int i = argc - 1; i >= 0; --i) arguments.push_back(argv[i]);
  const std::string unknown = UnknownOption(app, argc, argv);
  if (!unknown.empty()) {
    err += app.get_name() + ": unknown option " + unknown + "; see " + app.get_name() + " --help\n";
    exit_status = kExitFailed;
    return false;
  }
  try {
    app.parse(arguments);
  } catch (const CLI::CallForHelp&) {
    out += app.help();
    exit_status = 0;
    return false;
  } catch (const CLI::CallForAllHelp&) {
    out += app.help("", CLI::AppFormatMode::All);
    exit_status = 0;
    return false;
  } catch (const CLI::CallForVersion& version) {
    out += std::string(version.what()) + "\n";
    exit_status = 0;
    return false;
  } catch (const CLI::Error& fault) {
    err += app.get_name() + ": " + OneLine(fault.what()) + "; see " + app.get_name() + " --help\n";
    exit_status = kExitFailed;
    return false;
  }
  return true;
}

}  // namespace zamo
