// CLI11 with the tools' conventions around it.
#include "cli.h"

#include <map>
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

// What the arguments do wrong that CLI11 would say in its own words ("At
// Most 1 required but received 2", "1 required TEXT missing"), said in
// ours, naming the option as it was typed; empty when nothing. An option
// that takes a value and has none after it (the end, or another option of
// the tool), one that takes one value and is given it more than once, and
// a switch given a value that is no yes or no.
std::string MisusedOption(const CLI::App& app, int argc, const char* const* argv) {
  std::map<const CLI::Option*, int> given;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) continue;
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const CLI::Option* option = app.get_option_no_throw(name);
    if (!option) continue;
    if (option->get_expected_max() == 0) {
      // A switch: "--json=yes" and the like stand, anything else is no value for it.
      if (equals == std::string::npos) continue;
      try {
        CLI::detail::to_flag_value(arg.substr(equals + 1));
      } catch (const std::exception&) {
        return name + " is a switch: give it alone, without " + arg.substr(equals);
      }
      continue;
    }
    if (equals == std::string::npos) {
      const bool value_follows =
          i + 1 < argc &&
          !(argv[i + 1][0] == '-' &&
            app.get_option_no_throw(std::string(argv[i + 1]).substr(0, std::string(argv[i + 1]).find('='))));
      if (!value_follows) return name + " needs a value";
      ++i;
    }
    const int times = ++given[option];
    if (times == 2 && option->get_items_expected_max() == 1)
      return name + " is given more than once, and takes one value";
  }
  return std::string();
}

}  // namespace

std::string VersionText(const std::string& tool) { return tool + " " + kZamoVersion; }

bool ParseCommandLine(CLI::App& app, int argc, const char* const* argv, std::string& out, std::string& err,
                      ExitStatus& exit_status) {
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
  const std::string misused = MisusedOption(app, argc, argv);
  if (!misused.empty()) {
    err += app.get_name() + ": " + misused + "; see " + app.get_name() + " --help\n";
    exit_status = kExitFailed;
    return false;
  }
  try {
    app.parse(arguments);
  } catch (const CLI::CallForHelp&) {
    out += app.help();
    exit_status = kExitClean;
    return false;
  } catch (const CLI::CallForAllHelp&) {
    out += app.help("", CLI::AppFormatMode::All);
    exit_status = kExitClean;
    return false;
  } catch (const CLI::CallForVersion& version) {
    out += std::string(version.what()) + "\n";
    exit_status = kExitClean;
    return false;
  } catch (const CLI::ExtrasError&) {
    // The files beyond those the tool takes, in the order given.
    std::vector<std::string> extras = app.remaining();
    std::string named;
    for (const std::string& extra : extras) named += (named.empty() ? "" : " ") + extra;
    err += app.get_name() + ": " + (extras.size() == 1 ? "one argument too many: " : "arguments too many: ") + named +
           "; see " + app.get_name() + " --help\n";
    exit_status = kExitFailed;
    return false;
  } catch (const CLI::Error& fault) {
    err += app.get_name() + ": " + OneLine(fault.what()) + "; see " + app.get_name() + " --help\n";
    exit_status = kExitFailed;
    return false;
  }
  return true;
}

}  // namespace zamo
