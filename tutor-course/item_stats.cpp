// The item figures: plain sums over the run-by-question table, and the F
// distribution for the interval of Cronbach's alpha.
#include "tutor-course/item_stats.h"

#include <algorithm>
#include <cmath>

namespace {

enum { BETA_STEPS = 300, QUANTILE_STEPS = 64 };  // 2^-64 of the unit interval: below a double's step
constexpr double BETA_EPS = 1e-15;
constexpr double TINY = 1e-300;

// Continued fraction of the incomplete beta (modified Lentz), valid for
// x < (a + 1) / (a + b + 2).
double beta_fraction(double a, double b, double x) {
  // The first denominator of the fraction, which is then inverted. A denominator that lands on 0
  // is replaced by TINY here and in each step below, so no inversion divides by zero.
  double c = 1, d = 1 - (a + b) * x / (a + 1);
  if (std::fabs(d) < TINY) d = TINY;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= BETA_STEPS; ++m) {
    double m2 = 2.0 * m;
    // Each round applies two terms of the fraction: this even one and the odd one below. Both
    // multiply h by d * c, so h is the fraction's value so far.
    double num = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
    d = 1 + num * d;
    if (std::fabs(d) < TINY) d = TINY;
    c = 1 + num / c;
    if (std::fabs(c) < TINY) c = TINY;
    d = 1 / d;
    h *= d * c;
    num = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
    d = 1 + num * d;
    if (std::fabs(d) < TINY) d = TINY;
    c = 1 + num / c;
    if (std::fabs(c) < TINY) c = TINY;
    d = 1 / d;
    double step = d * c;
    h *= step;
    // Only the odd term's factor is tested. When it is within BETA_EPS of 1, further terms no
    // longer change h; otherwise the loop ends after BETA_STEPS rounds with the h it has.
    if (std::fabs(step - 1) < BETA_EPS) break;
  }
  return h;
}

// Regularised incomplete beta I_x(a, b).
double beta_regularised(double a, double b, double x) {
  // The ends are answered first because the logarithms below are infinite there.
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  double ln_front = std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
  double front = std::exp(ln_front);
  // The fraction is used only on the side where it converges quickly; the other side goes through
  // I_x(a, b) = 1 - I_(1-x)(b, a). With a = 2 and b = 3 the switch is at x = 3/7. front keeps its
  // value when a, b and x, 1 - x are swapped, so both sides share it.
  if (x < (a + 1) / (a + b + 2)) return front * beta_fraction(a, b, x) / a;
  return 1 - front * beta_fraction(b, a, 1 - x) / b;
}

double sample_variance(const std::vector<double>& x) {
  // Fewer than two values give 0, which also keeps the n - 1 below from being 0.
  if (x.size() < 2) return 0;
  double mean = 0;
  for (double v : x) mean += v;
  mean /= double(x.size());
  double ss = 0;
  for (double v : x) ss += (v - mean) * (v - mean);
  return ss / double(x.size() - 1);
}

}  // namespace

Summary stats_summary(const std::vector<double>& x) {
  Summary s;
  s.n = int(x.size());
  if (x.empty()) return s;
  std::vector<double> sorted = x;
  std::sort(sorted.begin(), sorted.end());
  s.min = sorted.front();
  s.max = sorted.back();
  // For 1, 2, 4, 9 mid is 2, and the median is (2 + 4) / 2 = 3.
  size_t mid = sorted.size() / 2;
  s.median = sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  for (double v : x) s.mean += v;
  s.mean /= double(x.size());
  if (x.size() >= 2) {
    s.has_sd = true;
    s.sd = std::sqrt(sample_variance(x));
  }
  return s;
}

Interval stats_wilson(int right, int n) {
  Interval i;
  if (n <= 0) return i;
  double p = double(right) / n, z2 = STATS_Z95 * STATS_Z95;
  // The centre is drawn from p toward one half, so the interval keeps a width even when all or
  // none are right: 10 of 10 gives about 0.72 to 1. The limits below only trim what rounding puts
  // outside 0 to 1.
  double centre = (p + z2 / (2.0 * n)) / (1 + z2 / n);
  double half = STATS_Z95 / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n));
  i.has = true;
  i.low = std::max(0.0, centre - half);
  i.high = std::min(1.0, centre + half);
  return i;
}

bool stats_pearson(const std::vector<double>& x, const std::vector<double>& y, double* r) {
  size_t n = x.size();
  // On every false return *r is left as it was, so callers must look at the result first.
  if (n < 2 || y.size() != n) return false;
  double mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) mx += x[i], my += y[i];
  mx /= double(n);
  my /= double(n);
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < n; ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  // Sums of squares of whole numbers about their mean: anything this small
  // is rounding, not spread.
  if (sxx < 1e-12 || syy < 1e-12) return false;
  *r = std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
  return true;
}

Interval stats_fisher(double r, int n) {
  Interval i;
  if (n <= 3) return i;
  i.has = true;
  // atanh is infinite at 1 and -1, so a perfect correlation gets an interval of a single point.
  if (std::fabs(r) >= 1) {
    i.low = i.high = r;
    return i;
  }
  double z = std::atanh(r), half = STATS_Z95 / std::sqrt(double(n - 3));
  i.low = std::tanh(z - half);
  i.high = std::tanh(z + half);
  return i;
}

double stats_f_cdf(double x, double d1, double d2) {
  if (x <= 0) return 0;
  // With d1 = 2, d2 = 4 and x = 2, t is 4 / 8 = 0.5 and the result is I_0.5(1, 2) = 0.75.
  return beta_regularised(d1 / 2, d2 / 2, d1 * x / (d1 * x + d2));
}

double stats_f_quantile(double p, double d1, double d2) {
  // Bisection on t = d1 x / (d1 x + d2), which runs over (0, 1) as x runs
  // over (0, infinity): the distribution function is monotone in t.
  double lo = 0, hi = 1;
  for (int i = 0; i < QUANTILE_STEPS; ++i) {
    double mid = (lo + hi) / 2;
    if (beta_regularised(d1 / 2, d2 / 2, mid) < p) lo = mid;
    else hi = mid;
  }
  double t = (lo + hi) / 2;
  // Turns t back into x, the inverse of the substitution in stats_f_cdf: t = 0.5 with d1 = 2 and
  // d2 = 4 gives x = 2.
  return d2 * t / (d1 * (1 - t));
}

std::vector<double> item_scores(const ItemMatrix& m) {
  std::vector<double> s(size_t(m.runs), 0);
  for (int r = 0; r < m.runs; ++r)
    for (int q = 0; q < m.questions; ++q) s[size_t(r)] += m.at(r, q) == 1;
  return s;
}

// scale must come in fresh: constant_common is appended to and the has_ fields are only ever set
// to true. items is reset here.
void item_figures(const ItemMatrix& m, std::vector<ItemFigures>* items, ScaleFigures* scale) {
  std::vector<double> scores = item_scores(m);
  items->assign(size_t(m.questions), ItemFigures{});
  std::vector<int> common;
  for (int q = 0; q < m.questions; ++q) {
    ItemFigures& f = (*items)[size_t(q)];
    std::vector<double> x, rest;
    for (int r = 0; r < m.runs; ++r) {
      int v = m.at(r, q);
      if (v == ITEM_NOT_ASKED) continue;
      x.push_back(v);
      // The question's own answer is taken out, or it would correlate with itself: a run with 5
      // right, this one included, enters with 4.
      rest.push_back(scores[size_t(r)] - v);
    }
    f.n = int(x.size());
    for (double v : x) f.right += v == 1;
    if (f.n > 0) f.facility = double(f.right) / f.n;
    f.facility_ci = stats_wilson(f.right, f.n);
    f.has_r = stats_pearson(x, rest, &f.r);
    if (f.has_r) f.r_ci = stats_fisher(f.r, f.n);
    if (m.runs > 0 && f.n == m.runs) common.push_back(q);
  }

  scale->score = stats_summary(scores);
  scale->common = int(common.size());
  // Only a mark for the reader of the figures; alpha is still computed below when this is false.
  scale->enough = m.runs >= STATS_MIN_RUNS && scale->common >= STATS_MIN_COMMON;
  std::vector<int> varied;
  for (int q : common) {
    const ItemFigures& f = (*items)[size_t(q)];
    if (f.right == 0 || f.right == f.n) scale->constant_common.push_back(q);
    else varied.push_back(q);
  }
  int k = int(varied.size()), n = m.runs;
  scale->alpha_items = k;
  std::vector<double> total(size_t(n), 0);
  std::vector<double> col(size_t(n), 0);
  double item_var = 0;
  for (int q : varied) {
    for (int r = 0; r < n; ++r) {
      col[size_t(r)] = m.at(r, q);
      total[size_t(r)] += m.at(r, q);
    }
    item_var += sample_variance(col);
  }
  if (k > 0) scale->alpha_total = stats_summary(total);
  // Leaves has_alpha and has_sem false; the score summary and the question lists above are already
  // filled.
  if (n < 2 || k < 2) return;
  double total_var = sample_variance(total);
  // Questions that cancel out, such as two where each run has exactly one right, give every run
  // the same total, and the division below would be by 0.
  if (total_var < 1e-12) return;
  scale->has_alpha = true;
  // Two questions answered alike by four runs, two right and two wrong, have variances of 1/3 each
  // and a total variance of 4/3, so alpha = 2 * (1 - 1/2) = 1.
  scale->alpha = double(k) / (k - 1) * (1 - item_var / total_var);
  // Sums of whole numbers: an alpha this near 0 is 0 (uncorrelated
  // questions), not a rounding below it.
  if (std::fabs(scale->alpha) < 1e-12) scale->alpha = 0;
  // Feldt: (1 - alpha) / (1 - true alpha) follows F(n - 1, (n - 1)(k - 1)).
  double d1 = n - 1, d2 = double(n - 1) * (k - 1);
  scale->alpha_ci.has = true;
  // The upper quantile gives the lower limit, since the product is subtracted from 1.
  scale->alpha_ci.low = 1 - (1 - scale->alpha) * stats_f_quantile(0.975, d1, d2);
  scale->alpha_ci.high = 1 - (1 - scale->alpha) * stats_f_quantile(0.025, d1, d2);
  // A negative alpha gets no standard error, as it would come out larger than the spread of the
  // totals itself.
  if (scale->alpha >= 0 && scale->alpha <= 1) {
    scale->has_sem = true;
    scale->sem = std::sqrt(total_var) * std::sqrt(1 - scale->alpha);
  }
}
