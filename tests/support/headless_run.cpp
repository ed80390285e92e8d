#include "support/headless_run.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

// ---- JSON ---------------------------------------------------------------------

const Json &Json::operator[](const std::string &name) const {
  auto it = fields.find(name);
  if (kind != Object || it == fields.end()) throw std::runtime_error("no JSON field " + name);
  return it->second;
}

int64_t Json::as_int() const {
  if (kind != Number) throw std::runtime_error("JSON value is not a number");
  return number;
}

namespace {

class JsonParser {
 public:
  explicit JsonParser(const std::string &text) : text_(text) {}

  Json value() {
    skip_space();
    Json v;
    const char c = peek();
    if (c == '{') {
      v.kind = Json::Object;
      ++pos_;
      if (take('}')) return v;
      do {
        skip_space();
        std::string name = string();
        skip_space();
        expect(':');
        v.fields[name] = value();
        skip_space();
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      v.kind = Json::Array;
      ++pos_;
      skip_space();
      if (take(']')) return v;
      do v.items.push_back(value());
      while (take(','));
      expect(']');
    } else if (word("true")) {
      v.kind = Json::Bool;
      v.boolean = true;
    } else if (word("false")) {
      v.kind = Json::Bool;
    } else if (word("null")) {
      v.kind = Json::Null;
    } else {
      v.kind = Json::Number;
      size_t used = 0;
      v.number = std::stoll(text_.substr(pos_), &used);
      pos_ += used;
    }
    skip_space();
    return v;
  }

  void finish() {
    skip_space();
    if (pos_ != text_.size()) throw std::runtime_error("trailing text after JSON");
  }

 private:
  char peek() const {
    if (pos_ >= text_.size()) throw std::runtime_error("JSON ends early");
    return text_[pos_];
  }
  void skip_space() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool take(char c) {
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) throw std::runtime_error(std::string("JSON: expected ") + c);
  }
  bool word(const char *w) {
    const std::string s(w);
    if (text_.compare(pos_, s.size(), s) != 0) return false;
    pos_ += s.size();
    return true;
  }
  std::string string() {
    expect('"');
    const size_t end = text_.find('"', pos_);
    if (end == std::string::npos) throw std::runtime_error("JSON: open string");
    std::string s = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return s;
  }

  const std::string &text_;
  size_t pos_ = 0;
};

}  // namespace

Json parse_json(const std::string &text) {
  JsonParser parser(text);
  Json v = parser.value();
  parser.finish();
  return v;
}

// ---- PNG ----------------------------------------------------------------------

uint32_t Picture::rgb(int i) const {
  const size_t p = static_cast<size_t>(i) * 3;
  return static_cast<uint32_t>(palette.at(p) << 16 | palette.at(p + 1) << 8 | palette.at(p + 2));
}

namespace {

// The indices exactly as stored: no transforms, the palette from PLTE.
bool decode_png(png_structp png, png_infop info, FILE *file, Picture &picture) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(png, info) != 8) {
    return false;
  }
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  picture.palette.assign(256 * 3, 0);
  for (int i = 0; i < count; ++i) {
    picture.palette[static_cast<size_t>(i) * 3] = colours[i].red;
    picture.palette[static_cast<size_t>(i) * 3 + 1] = colours[i].green;
    picture.palette[static_cast<size_t>(i) * 3 + 2] = colours[i].blue;
  }
  picture.pixels.assign(static_cast<size_t>(picture.width * picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    png_read_row(png, picture.pixels.data() + static_cast<size_t>(y * picture.width), nullptr);
  }
  return true;
}

}  // namespace

Picture read_png(const fs::path &path) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("no PNG " + path.string());
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Picture picture;
  const bool ok = decode_png(png, info, file, picture);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (!ok) throw std::runtime_error("not an 8-bit indexed PNG: " + path.string());
  return picture;
}

// ---- running ------------------------------------------------------------------

namespace {
// The uid and gid of "nobody" on Debian.
constexpr unsigned kNobody = 65534;
}  // namespace

HeadlessRun::HeadlessRun() : folder_("krambolo-e2e"), dir_(folder_.path()) {}

HeadlessRun::~HeadlessRun() = default;

int HeadlessRun::run(const std::vector<std::string> &args) {
  // Beside the directory, not in it: a test may make the directory read-only.
  const fs::path err_file = dir_.string() + ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(127);
    if (!std::freopen(err_file.c_str(), "w", stderr)) _exit(127);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    for (const auto &[name, value] : env_) setenv(name.c_str(), value.c_str(), 1);
    if (as_nobody_ && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(127);
    std::vector<char *> argv;
    std::string binary = binary_;
    std::string headless = "--headless";
    argv.push_back(binary.data());
    argv.push_back(headless.data());
    std::vector<std::string> copies = args;
    for (std::string &a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream err(err_file, std::ios::binary);
  std::ostringstream text;
  text << err.rdbuf();
  stderr_ = text.str();
  fs::remove(err_file);
  last_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return last_code_;
}

bool HeadlessRun::run_as_nobody() {
  if (geteuid() != 0 || chown(dir_.c_str(), kNobody, kNobody) != 0) return false;
  as_nobody_ = true;
  return true;
}

Json HeadlessRun::run_state(const std::vector<std::string> &args) {
  std::vector<std::string> all = args;
  all.push_back("--state");
  all.push_back("state.json");
  run(all);
  return state();
}

Json HeadlessRun::state() const { return parse_json(read("state.json")); }

std::vector<PortWrite> HeadlessRun::ports() const {
  std::istringstream in(read("ports.log"));
  std::vector<PortWrite> out;
  std::string time, port, value;
  while (in >> time >> port >> value) {
    out.push_back({std::stoull(time), static_cast<uint16_t>(std::stoul(port, nullptr, 16)),
                   static_cast<uint8_t>(std::stoul(value, nullptr, 16))});
  }
  return out;
}

std::string HeadlessRun::read(const std::string &name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("no file " + name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void HeadlessRun::write(const std::string &name, const std::string &bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary);
  out << bytes;
}

std::string setup_keys(int speed_downs, int audio_downs, int option_downs) {
  // One key every 100 ms; the menu blocks in read_key, so the spacing only
  // has to keep the keys in order.
  std::ostringstream keys;
  int t = 100;
  auto key = [&](const char *name) {
    keys << t << ':' << name << ' ';
    t += 100;
  };
  for (int i = 0; i < speed_downs; ++i) key("Down");
  key("Enter");
  for (int i = 0; i < audio_downs; ++i) key("Down");
  key("Enter");
  if (option_downs >= 0) {
    for (int i = 0; i < option_downs; ++i) key("Down");
    key("Enter");
  }
  key("y");
  return keys.str();
}

std::string scoring_keys() {
  std::ostringstream keys;
  keys << kStartGame;
  int t = 1100;
  const std::pair<const char *, int> moves[] = {{"Left", 7},  {"Left", 5},  {"Left", 3},
                                                {"Right", 2}, {"Right", 4}, {"Left", 0}};
  for (const auto &[key, count] : moves) {
    for (int i = 0; i < count; ++i, t += 20) keys << ' ' << t << ':' << key;
    t += 100;
    keys << ' ' << t << ":Space";
    t += 800;
  }
  return keys.str();
}
