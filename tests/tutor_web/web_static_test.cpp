// The rules of tutor-web's own static serving: which paths below a folder
// may be served, which Accept-Encoding takes gzip, and the files' types.
#include <gtest/gtest.h>

#include "tutor-web/web_static.h"

namespace {

// The function gets only the text of the path, with no folder to look in. An empty segment or one
// that begins with a dot rejects the whole path, and "%2e%2e" is refused as it stands, percent
// signs included.
TEST(WebStatic, PathsBelowTheFolderOnly) {
  struct Case {
    const char* rel;
    bool ok;
  } cases[] = {
      {"/", true},
      {"/pathlab/", true},
      {"/pathlab/pathlab.wasm", true},
      {"/scanlab/scanlab-single.html", true},
      {"/pathlab/lab_page.js", true},
      {"", false},
      {"pathlab/index.html", false},
      {"/../PAROL.AOS", false},
      {"/pathlab/../../x", false},
      {"/pathlab/./index.html", false},
      {"/pathlab//index.html", false},
      {"/.git/config", false},
      {"/pathlab/.hidden", false},
      {"/pathlab/a b.html", false},
      {"/pathlab/%2e%2e/x", false},
      {"/pathlab/a\\b", false},
  };
  // All rows share this line, so the path is printed to tell which one failed.
  for (const Case& c : cases) EXPECT_EQ(web_static_path_ok(c.rel), c.ok) << c.rel;
}

// An entry naming gzip outranks the wildcard: "*" alone takes it, "*, gzip;q=0" does not. Any
// weight above zero is enough, even 0.001, and the name must match whole, in either case.
TEST(WebStatic, AcceptEncodingTakesGzip) {
  struct Case {
    const char* header;
    bool gzip;
  } cases[] = {
      {"gzip", true},
      {"gzip, deflate, br", true},
      {"deflate, GZIP", true},
      {"br;q=1.0, gzip;q=0.8", true},
      {"*", true},
      {"gzip;q=0.001", true},
      {"", false},
      {"deflate, br", false},
      {"gzip;q=0", false},
      {"gzip; q=0.0, deflate", false},
      {"*;q=0", false},
      {"*, gzip;q=0", false},
      {"x-gzip", false},
      {"gzipped", false},
  };
  for (const Case& c : cases) EXPECT_EQ(web_static_takes_gzip(c.header), c.gzip) << c.header;
  // A null header counts as no gzip, just as the empty one does.
  EXPECT_FALSE(web_static_takes_gzip(nullptr));
}

TEST(WebStatic, TypesOfTheLabsFiles) {
  EXPECT_STREQ(web_static_type("pathlab.wasm"), "application/wasm");
  EXPECT_STREQ(web_static_type("index.html"), "text/html; charset=utf-8");
  EXPECT_STREQ(web_static_type("lab-page.js"), "text/javascript; charset=utf-8");
  EXPECT_STREQ(web_static_type("lab-page.css"), "text/css; charset=utf-8");
  // The last extension decides, so the inner ".wasm" does not count.
  EXPECT_EQ(web_static_type("pathlab.wasm.gz"), nullptr);  // the copies are never asked for by name
  EXPECT_EQ(web_static_type("zaklep.bmp"), nullptr);
  // A bare extension with no name before the dot has no type.
  EXPECT_EQ(web_static_type(".js"), nullptr);
}

}  // namespace
