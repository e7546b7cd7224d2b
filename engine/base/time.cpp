/*
 * Converts local date-times to and from a count of seconds since 1970, parses their fixed text
 * form, and supplies the current time. Both conversions count years from March, which puts the
 * leap day last and lets one formula cover the month lengths. The parser relies on the pair: it
 * goes to seconds and back to learn whether a day exists. Time::Now asks the replaceable source
 * first and falls back to the system clock.
 */
#include "engine/base/time.h"

#include <charconv>
#include <ctime>

namespace engine {

namespace {
// Days from civil date, proleptic Gregorian (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // January and February become months 10 and 11 of the year before. 2024-02-29 is then year 2023
  // with doy 337 + 28 = 365, the last day of that year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153u * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2u) / 5u +
                       static_cast<unsigned>(d) - 1u;
  const unsigned doe = yoe * 365u + yoe / 4u - yoe / 100u + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

std::int64_t LocalDateTime::ToSeconds() const {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::FromSeconds(std::int64_t seconds) {
  // Rounds down rather than towards zero, so rest stays in 0 .. 86399. For -1 this gives day -1
  // and rest 86399, which is 1969-12-31 23:59:59.
  std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  std::int64_t rest = seconds - days * 86400;
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  LocalDateTime out;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (out.month <= 2));
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>((rest % 3600) / 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text) {
  // Fixed positions: 0123-56-89 12:45:78
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
      (text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  auto number = [&](std::size_t at, std::size_t length, int& out) {
    const char* begin = text.data() + at;
    const char* end = begin + length;
    // from_chars alone would take a minus sign, and would stop at the first other character and
    // still report success, reading "1x" as 1.
    for (const char* c = begin; c != end; ++c)
      if (*c < '0' || *c > '9') return false;
    return std::from_chars(begin, end, out).ec == std::errc();
  };
  LocalDateTime out;
  if (!number(0, 4, out.year) || !number(5, 2, out.month) || !number(8, 2, out.day) ||
      !number(11, 2, out.hour) || !number(14, 2, out.minute) || !number(17, 2, out.second))
    return std::nullopt;
  if (out.month < 1 || out.month > 12 || out.day < 1 || out.day > 31 || out.hour > 23 ||
      out.minute > 59 || out.second > 59)
    return std::nullopt;
  // A day past the month's end comes back as another date.
  if (LocalDateTime::FromSeconds(out.ToSeconds()) != out) return std::nullopt;
  return out;
}

LocalDateTime Time::Now() const {
  return now_ ? now_() : SystemLocalNow();
}

LocalDateTime SystemLocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace engine
