/*
 * Reads report HTML back into plain lines and links. ReadHtmlReport walks each <pre> page line by
 * line, keeping the text outside tags and turning every <a href> into a Link through ParseQxaLink.
 * FormPages rebuilds positioned form pages from their inch coordinates. The decoding helpers
 * PercentDecode, HtmlUnescape and Trim serve both paths, and Find, Cell and LinksOn look up the
 * parsed lines by index.
 */
#include "qxtest/report_html.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>
#include <utility>

#include "qxtest/files.h"

namespace qxtest {

std::string Trim(const std::string& text) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  // Only spaces count as blanks; tabs and line feeds stay.
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      // Two hex digits become one byte: "a%20b" gives "a b".
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string HtmlUnescape(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + std::strlen(to)))
      text.replace(at, std::strlen(from), to);
  return text;
}

std::vector<std::vector<std::string>> FormPages(const std::string& html) {
  const std::regex style(R"(font-size: ([0-9.]+)pt; line-height: ([0-9.]+)pt)");
  std::smatch m;
  if (!std::regex_search(html, m, style)) return {};
  const double column = std::stod(m[1]) * 0.6 / 72, line = std::stod(m[2]) / 72;
  const std::regex run(R"(<(?:span|a) class="c[^"]*" style="left:([0-9.]+)in;top:([0-9.]+)in"[^>]*>([^<]*)</)");
  std::vector<std::vector<std::string>> pages;
  std::size_t at = 0;
  while ((at = html.find("<div class=\"page form\"", at)) != std::string::npos) {
    // A page's body ends at its first closing div, so runs are taken only up to that point.
    const std::size_t end = html.find("</div>", at);
    const std::string body = html.substr(at, end - at);
    std::vector<std::string> page;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), run); it != std::sregex_iterator(); ++it) {
      const auto x = static_cast<std::size_t>(std::lround(std::stod((*it)[1]) / column));
      const auto y = static_cast<std::size_t>(std::lround(std::stod((*it)[2]) / line));
      const std::string text = HtmlUnescape((*it)[3]);
      // Lines and columns are padded with blanks as needed; a later run at the same place
      // overwrites an earlier one.
      if (page.size() <= y) page.resize(y + 1);
      std::string& l = page[y];
      if (l.size() < x + text.size()) l.resize(x + text.size(), ' ');
      l.replace(x, text.size(), text);
    }
    pages.push_back(page);
    at = end;
  }
  return pages;
}

std::string FormText(const std::string& html) {
  std::string text;
  for (const auto& page : FormPages(html))
    for (const std::string& line : page) text += line + "\n";
  return text;
}

HtmlReport::Link ParseQxaLink(const std::string& url) {
  HtmlReport::Link link;
  const std::size_t kind = url.find("?kind="), params = url.find("&p=");
  if (url.rfind("qxa:", 0) != 0 || kind == std::string::npos || params == std::string::npos) return link;
  // atoi stops at the '?', so "qxa:1203?kind=2&p=a%20b" gives command 1203, kind 2 and parameters
  // "a b".
  link.command = std::atoi(url.c_str() + 4);
  link.kind = std::atoi(url.c_str() + kind + 6);
  // The parameter string ends at the next '&' or at the end of the URL.
  const std::size_t end = url.find('&', params + 3);
  link.params = PercentDecode(url.substr(params + 3, end == std::string::npos ? std::string::npos : end - params - 3));
  if (const std::size_t co = url.find("&co="); co != std::string::npos) {
    const std::size_t coEnd = url.find('&', co + 4);
    link.company = PercentDecode(url.substr(co + 4, coEnd == std::string::npos ? std::string::npos : coEnd - co - 4));
  }
  return link;
}

int HtmlReport::Find(const std::string& text, int from) const {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
  return -1;
}

std::string HtmlReport::Cell(int i, int x, int width) const {
  if (i < 0 || i >= static_cast<int>(lines.size())) return "<no line>";
  const std::string& l = lines[static_cast<std::size_t>(i)];
  // A column past the line's end gives an empty cell; a width that runs past the end is cut short
  // by substr.
  if (static_cast<std::size_t>(x) >= l.size()) return "";
  return Trim(l.substr(static_cast<std::size_t>(x), static_cast<std::size_t>(width)));
}

std::vector<HtmlReport::Link> HtmlReport::LinksOn(int i) const {
  std::vector<Link> out;
  for (const Link& l : links)
    if (l.line == i) out.push_back(l);
  return out;
}

namespace {

// The value of the first `attribute="..."` at or after `from`.
std::string AttributeAt(const std::string& html, std::size_t from, const std::string& attribute) {
  const std::size_t at = html.find(attribute + "=\"", from);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + attribute.size() + 2;
  return html.substr(begin, html.find('"', begin) - begin);
}

}  // namespace

HtmlReport ReadHtmlReport(const std::string& path) {
  HtmlReport r;
  r.html = ReadAll(path);
  if (r.html.empty()) return r;
  // The href is unescaped before parsing because its '&' separators are written as &amp; in the
  // attribute.
  if (const std::size_t again = r.html.find("<a class=\"again\""); again != std::string::npos)
    r.savedRun = ParseQxaLink(HtmlUnescape(AttributeAt(r.html, again, "href")));
  // Every page is one <pre> block; a line's links are its <a href> elements.
  std::size_t at = 0;
  while ((at = r.html.find("<pre>\n", at)) != std::string::npos) {
    at += 6;
    const std::size_t end = r.html.find("</pre>", at);
    std::istringstream page(r.html.substr(at, end - at));
    std::string raw;
    while (std::getline(page, raw)) {
      // This is the index the line will take when pushed below, so its links point at it.
      const int index = static_cast<int>(r.lines.size());
      std::string text;
      for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] != '<') {
          text += raw[i++];
          continue;
        }
        const std::size_t close = raw.find('>', i);
        // An unclosed '<' ends the line's text there.
        if (close == std::string::npos) break;
        if (raw.compare(i, 8, "<a href=") == 0) {
          HtmlReport::Link link = ParseQxaLink(HtmlUnescape(AttributeAt(raw, i, "href")));
          const std::size_t endAnchor = raw.find("</a>", close);
          link.text = HtmlUnescape(raw.substr(close + 1, endAnchor - close - 1));
          link.line = index;
          r.links.push_back(link);
        }
        // Every tag, the closing </a> included, is skipped and only the text between tags stays,
        // so a link's text remains part of the line.
        i = close + 1;
      }
      // Entities are decoded only after tags are stripped, so an escaped &lt; in the text is never
      // read as a tag.
      r.lines.push_back(HtmlUnescape(text));
    }
    at = end;
  }
  return r;
}

}  // namespace qxtest
