// The two-parameter fit: Gauss-Hermite nodes, the runs taken together by
// their cells, EM steps to get near the maximum, Newton steps on the
// marginal likelihood (its Hessian by Louis' formula) to reach it, and the
// intervals from the same Hessian.
#include "tutor-course/item_response.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double STEP_MAX = 2.0;   // largest move of one parameter in one Newton step
constexpr double GRID = 0.01;      // the search for the Hermite roots
constexpr double EM_NEAR = 1e-3;   // EM steps hand over to Newton steps here

// Orthonormal Hermite polynomial p_n(x) (weight exp(-x^2)) and p_{n-1}(x).
void hermite(int n, double x, double* pn, double* pn1) {
  double p0 = std::pow(PI, -0.25), p1 = 0;
  for (int j = 0; j < n; ++j) {
    double p2 = p1;
    p1 = p0;
    p0 = x * std::sqrt(2.0 / (j + 1)) * p1 - std::sqrt(double(j) / (j + 1)) * p2;
  }
  *pn = p0;
  *pn1 = p1;
}

struct Pattern {
  std::vector<signed char> cell;  // one per column
  int count = 0;
};

double logistic(double z) { return 1 / (1 + std::exp(-z)); }

struct Model {
  double node[ITEM_NODES], weight[ITEM_NODES];
  std::vector<int> column;         // fitted columns
  std::vector<double> a, c;        // per fitted column
  std::vector<Pattern> patterns;
};

// P of fitted item k at every node.
void item_curve(const Model& md, size_t k, double* p) {
  for (int q = 0; q < ITEM_NODES; ++q) p[q] = logistic(md.a[k] * md.node[q] + md.c[k]);
}

// Posterior weights of a pattern over the nodes (normalised) and the log of
// its marginal likelihood, from the curves of the fitted items.
double posterior(const Model& md, const std::vector<double>& curve, const Pattern& pt, int skip, double* w) {
  double like[ITEM_NODES];
  for (int q = 0; q < ITEM_NODES; ++q) like[q] = 0;  // log likelihood at each node
  for (size_t k = 0; k < md.column.size(); ++k) {
    if (int(k) == skip) continue;
    int v = pt.cell[size_t(md.column[k])];
    if (v == ITEM_NOT_ASKED) continue;
    // The curves hold P, then log P, then log (1 - P) of each item.
    const double* lp = &curve[(v ? 1 : 2) * md.column.size() * ITEM_NODES + k * ITEM_NODES];
    for (int q = 0; q < ITEM_NODES; ++q) like[q] += lp[q];
  }
  double top = like[0];
  for (int q = 1; q < ITEM_NODES; ++q) top = std::max(top, like[q]);
  double sum = 0;
  for (int q = 0; q < ITEM_NODES; ++q) {
    w[q] = md.weight[q] * std::exp(like[q] - top);
    sum += w[q];
  }
  for (int q = 0; q < ITEM_NODES; ++q) w[q] /= sum;
  return top + std::log(sum);
}

// P of every fitted item at every node, then their logs and the logs of
// 1 - P, so that a pattern's likelihood is sums only.
std::vector<double> curves(const Model& md) {
  size_t n = md.column.size() * ITEM_NODES;
  std::vector<double> curve(3 * n);
  for (size_t k = 0; k < md.column.size(); ++k) item_curve(md, k, &curve[k * ITEM_NODES]);
  for (size_t i = 0; i < n; ++i) {
    curve[n + i] = std::log(curve[i]);
    curve[2 * n + i] = std::log1p(-curve[i]);
  }
  return curve;
}

double penalty(const Model& md) {
  double s = 0;
  for (size_t k = 0; k < md.a.size(); ++k)
    s += (md.a[k] - ITEM_PRIOR_MEAN_A) * (md.a[k] - ITEM_PRIOR_MEAN_A) / (2 * ITEM_PRIOR_SD_A * ITEM_PRIOR_SD_A) +
         md.c[k] * md.c[k] / (2 * ITEM_PRIOR_SD_C * ITEM_PRIOR_SD_C);
  return s;
}

double objective(const Model& md) {
  std::vector<double> curve = curves(md);
  double w[ITEM_NODES], s = 0;
  for (const Pattern& pt : md.patterns) s += pt.count * posterior(md, curve, pt, -1, w);
  return s - penalty(md);
}

// One EM step; returns the largest change of a parameter.
double em_step(Model* md) {
  size_t K = md->column.size();
  std::vector<double> curve = curves(*md);
  std::vector<double> n(K * ITEM_NODES, 0), r(K * ITEM_NODES, 0);
  double w[ITEM_NODES];
  for (const Pattern& pt : md->patterns) {
    posterior(*md, curve, pt, -1, w);
    for (size_t k = 0; k < K; ++k) {
      int v = pt.cell[size_t(md->column[k])];
      if (v == ITEM_NOT_ASKED) continue;
      for (int q = 0; q < ITEM_NODES; ++q) {
        n[k * ITEM_NODES + q] += pt.count * w[q];
        if (v) r[k * ITEM_NODES + q] += pt.count * w[q];
      }
    }
  }
  double moved = 0;
  for (size_t k = 0; k < K; ++k) {
    // The expected complete-data log likelihood of one item is concave in
    // (a, c): a few Newton steps reach its maximum.
    double a = md->a[k], c = md->c[k];
    for (int it = 0; it < 20; ++it) {
      double ga = -(a - ITEM_PRIOR_MEAN_A) / (ITEM_PRIOR_SD_A * ITEM_PRIOR_SD_A), gc = -c / (ITEM_PRIOR_SD_C * ITEM_PRIOR_SD_C);
      double haa = -1 / (ITEM_PRIOR_SD_A * ITEM_PRIOR_SD_A), hac = 0, hcc = -1 / (ITEM_PRIOR_SD_C * ITEM_PRIOR_SD_C);
      for (int q = 0; q < ITEM_NODES; ++q) {
        double t = md->node[q], p = logistic(a * t + c), nn = n[k * ITEM_NODES + q];
        double e = r[k * ITEM_NODES + q] - nn * p, v = nn * p * (1 - p);
        ga += e * t;
        gc += e;
        haa -= v * t * t;
        hac -= v * t;
        hcc -= v;
      }
      double det = haa * hcc - hac * hac;
      double da = -(hcc * ga - hac * gc) / det, dc = -(haa * gc - hac * ga) / det;
      double big = std::max(std::fabs(da), std::fabs(dc));
      if (big > STEP_MAX) da *= STEP_MAX / big, dc *= STEP_MAX / big;
      a += da;
      c += dc;
      if (big < 1e-12) break;
    }
    moved = std::max({moved, std::fabs(a - md->a[k]), std::fabs(c - md->c[k])});
    md->a[k] = a;
    md->c[k] = c;
  }
  return moved;
}

// The gradient and the Hessian of the objective (Louis' formula), over the
// parameters a_0, c_0, a_1, c_1, ...
void derivatives(const Model& md, std::vector<double>* grad, std::vector<double>* hess) {
  size_t K = md.column.size(), D = 2 * K;
  grad->assign(D, 0);
  hess->assign(D * D, 0);
  std::vector<double> curve = curves(md);
  double w[ITEM_NODES];
  std::vector<double> gbar(D);
  std::vector<size_t> asked;
  std::vector<double> err;  // asked x nodes: x - P
  for (const Pattern& pt : md.patterns) {
    posterior(md, curve, pt, -1, w);
    asked.clear();
    for (size_t k = 0; k < K; ++k)
      if (pt.cell[size_t(md.column[k])] != ITEM_NOT_ASKED) asked.push_back(k);
    err.resize(asked.size() * ITEM_NODES);
    double m = pt.count;
    for (size_t i = 0; i < asked.size(); ++i) {
      size_t k = asked[i];
      double x = pt.cell[size_t(md.column[k])], ga = 0, gc = 0, haa = 0, hac = 0, hcc = 0;
      for (int q = 0; q < ITEM_NODES; ++q) {
        double t = md.node[q], p = curve[k * ITEM_NODES + q], e = x - p, v = w[q] * p * (1 - p);
        err[i * ITEM_NODES + size_t(q)] = e;
        ga += w[q] * e * t;
        gc += w[q] * e;
        haa += v * t * t;
        hac += v * t;
        hcc += v;
      }
      gbar[2 * k] = ga;
      gbar[2 * k + 1] = gc;
      // The posterior mean of the complete-data Hessian, block by block.
      (*hess)[(2 * k) * D + 2 * k] -= m * haa;
      (*hess)[(2 * k) * D + 2 * k + 1] -= m * hac;
      (*hess)[(2 * k + 1) * D + 2 * k] -= m * hac;
      (*hess)[(2 * k + 1) * D + 2 * k + 1] -= m * hcc;
    }
    // Plus the posterior variance of the complete-data score: for items k
    // and l the sums over the nodes of w e_k e_l times t^2, t and 1, less
    // the product of the mean scores.
    for (size_t i = 0; i < asked.size(); ++i)
      for (size_t j = i; j < asked.size(); ++j) {
        size_t k = asked[i], l = asked[j];
        double s2 = 0, s1 = 0, s0 = 0;
        for (int q = 0; q < ITEM_NODES; ++q) {
          double t = md.node[q], ee = w[q] * err[i * ITEM_NODES + size_t(q)] * err[j * ITEM_NODES + size_t(q)];
          s2 += ee * t * t;
          s1 += ee * t;
          s0 += ee;
        }
        double block[2][2] = {{s2 - gbar[2 * k] * gbar[2 * l], s1 - gbar[2 * k] * gbar[2 * l + 1]},
                              {s1 - gbar[2 * k + 1] * gbar[2 * l], s0 - gbar[2 * k + 1] * gbar[2 * l + 1]}};
        for (int u = 0; u < 2; ++u)
          for (int v = 0; v < 2; ++v) {
            (*hess)[(2 * k + u) * D + 2 * l + v] += m * block[u][v];
            if (k != l) (*hess)[(2 * l + v) * D + 2 * k + u] += m * block[u][v];
          }
      }
    for (size_t k : asked) {
      (*grad)[2 * k] += m * gbar[2 * k];
      (*grad)[2 * k + 1] += m * gbar[2 * k + 1];
    }
  }
  for (size_t k = 0; k < K; ++k) {
    (*grad)[2 * k] -= (md.a[k] - ITEM_PRIOR_MEAN_A) / (ITEM_PRIOR_SD_A * ITEM_PRIOR_SD_A);
    (*grad)[2 * k + 1] -= md.c[k] / (ITEM_PRIOR_SD_C * ITEM_PRIOR_SD_C);
    (*hess)[(2 * k) * D + 2 * k] -= 1 / (ITEM_PRIOR_SD_A * ITEM_PRIOR_SD_A);
    (*hess)[(2 * k + 1) * D + 2 * k + 1] -= 1 / (ITEM_PRIOR_SD_C * ITEM_PRIOR_SD_C);
  }
}

// The inverse of a D x D matrix by Gauss-Jordan elimination with partial
// pivoting; false when it is singular.
bool invert(std::vector<double> m, size_t D, std::vector<double>* inv) {
  inv->assign(D * D, 0);
  for (size_t i = 0; i < D; ++i) (*inv)[i * D + i] = 1;
  for (size_t col = 0; col < D; ++col) {
    size_t piv = col;
    for (size_t r = col + 1; r < D; ++r)
      if (std::fabs(m[r * D + col]) > std::fabs(m[piv * D + col])) piv = r;
    if (std::fabs(m[piv * D + col]) < 1e-300) return false;
    if (piv != col)
      for (size_t j = 0; j < D; ++j) {
        std::swap(m[piv * D + j], m[col * D + j]);
        std::swap((*inv)[piv * D + j], (*inv)[col * D + j]);
      }
    double d = m[col * D + col];
    for (size_t j = 0; j < D; ++j) {
      m[col * D + j] /= d;
      (*inv)[col * D + j] /= d;
    }
    for (size_t r = 0; r < D; ++r) {
      if (r == col || m[r * D + col] == 0) continue;
      double f = m[r * D + col];
      for (size_t j = 0; j < D; ++j) {
        m[r * D + j] -= f * m[col * D + j];
        (*inv)[r * D + j] -= f * (*inv)[col * D + j];
      }
    }
  }
  return true;
}

// Newton steps on the whole objective, halving a step that does not raise
// it; true when the last step moved no parameter by ITEM_EM_TOL.
// *info gets the information (the negated Hessian) of the last step, which
// at convergence is that of the maximum to within the step.
bool newton(Model* md, int* steps, std::vector<double>* info) {
  size_t D = 2 * md->column.size();
  std::vector<double> grad, hess, inv;
  double now = objective(*md);
  for (int it = 0; it < ITEM_NEWTON_STEPS; ++it) {
    ++*steps;
    derivatives(*md, &grad, &hess);
    for (double& h : hess) h = -h;
    if (!invert(hess, D, &inv)) return false;
    std::vector<double> step(D, 0);
    double big = 0;
    for (size_t i = 0; i < D; ++i) {
      for (size_t j = 0; j < D; ++j) step[i] += inv[i * D + j] * grad[j];
      big = std::max(big, std::fabs(step[i]));
    }
    if (big > STEP_MAX)
      for (double& s : step) s *= STEP_MAX / big;
    Model tried = *md;
    double scale = 1, then = now;
    for (int half = 0; half < 30; ++half, scale /= 2) {
      for (size_t k = 0; k < md->column.size(); ++k) {
        tried.a[k] = md->a[k] + scale * step[2 * k];
        tried.c[k] = md->c[k] + scale * step[2 * k + 1];
      }
      then = objective(tried);
      if (then >= now - 1e-12) break;
    }
    if (then < now - 1e-12) return big * scale < ITEM_EM_TOL;
    md->a = tried.a;
    md->c = tried.c;
    now = then;
    if (big * scale < ITEM_EM_TOL) {
      info->swap(hess);
      return true;
    }
  }
  return false;
}

}  // namespace

void item_hermite_nodes(double node[ITEM_NODES], double weight[ITEM_NODES]) {
  // The roots of the Hermite polynomial of degree ITEM_NODES lie within
  // sqrt(2 n + 1): found as sign changes on a fine grid, then refined by
  // Newton steps; x becomes the normal ability sqrt(2) x.
  int found = 0;
  double lim = std::sqrt(2.0 * ITEM_NODES + 1) + 0.5, prev, prev1, cur, cur1;
  hermite(ITEM_NODES, -lim, &prev, &prev1);
  for (double x = -lim + GRID; x <= lim + GRID / 2 && found < ITEM_NODES; x += GRID) {
    hermite(ITEM_NODES, x, &cur, &cur1);
    if ((prev < 0) != (cur < 0)) {
      double z = x - GRID / 2, p, p1;
      for (int it = 0; it < 50; ++it) {
        hermite(ITEM_NODES, z, &p, &p1);
        double dz = p / (std::sqrt(2.0 * ITEM_NODES) * p1);
        z -= dz;
        if (std::fabs(dz) < 1e-15) break;
      }
      hermite(ITEM_NODES, z, &p, &p1);
      double pp = std::sqrt(2.0 * ITEM_NODES) * p1;
      node[found] = std::sqrt(2.0) * z;
      weight[found] = 2 / (pp * pp) / std::sqrt(PI);
      ++found;
    }
    prev = cur;
  }
}

IrtFit item_response_fit(const ItemMatrix& m) {
  IrtFit fit;
  fit.items.assign(size_t(m.questions), IrtItem{});
  Model md;
  item_hermite_nodes(md.node, md.weight);
  std::vector<double> init_c;
  for (int q = 0; q < m.questions; ++q) {
    int n = 0, right = 0;
    for (int r = 0; r < m.runs; ++r) {
      int v = m.at(r, q);
      if (v == ITEM_NOT_ASKED) continue;
      ++n;
      right += v;
    }
    if (right == 0 || right == n) continue;
    md.column.push_back(q);
    init_c.push_back(std::log(double(right) / (n - right)));
  }
  if (md.column.empty() || m.runs == 0) return fit;
  md.a.assign(md.column.size(), 1.0);
  md.c = init_c;
  std::map<std::string, int> by_cells;
  std::vector<std::string> keys(size_t(m.runs));
  for (int r = 0; r < m.runs; ++r) {
    std::string& key = keys[size_t(r)];
    for (int q : md.column) key += char('1' + m.at(r, q));  // '0' not asked, '1' wrong, '2' right
    ++by_cells[key];
  }
  std::map<std::string, int> pattern_of;
  for (const auto& [key, count] : by_cells) {
    Pattern pt;
    pt.cell.assign(size_t(m.questions), static_cast<signed char>(ITEM_NOT_ASKED));
    for (size_t k = 0; k < md.column.size(); ++k)
      pt.cell[size_t(md.column[k])] = static_cast<signed char>(key[k] - '1');
    pt.count = count;
    pattern_of[key] = int(md.patterns.size());
    md.patterns.push_back(std::move(pt));
  }
  std::vector<int> run_pattern(size_t(m.runs));
  for (int r = 0; r < m.runs; ++r) run_pattern[size_t(r)] = pattern_of[keys[size_t(r)]];

  for (int it = 0; it < ITEM_EM_STEPS; ++it) {
    ++fit.steps;
    if (em_step(&md) < EM_NEAR) break;
  }
  std::vector<double> info;
  fit.converged = newton(&md, &fit.steps, &info);
  if (!fit.converged)  // Newton could not finish: EM steps all the way
    for (int it = 0; it < ITEM_EM_STEPS && !fit.converged; ++it) {
      ++fit.steps;
      fit.converged = em_step(&md) < ITEM_EM_TOL;
    }
  fit.fitted = true;
  fit.log_lik = objective(md);

  size_t D = 2 * md.column.size();
  std::vector<double> grad, hess, cov;
  if (info.size() == D * D) {
    hess.swap(info);
  } else {
    derivatives(md, &grad, &hess);
    for (double& h : hess) h = -h;
  }
  bool has_cov = invert(hess, D, &cov);
  for (size_t k = 0; k < md.column.size(); ++k) {
    IrtItem& it = fit.items[size_t(md.column[k])];
    it.fitted = true;
    it.a = md.a[k];
    it.c = md.c[k];
    double vaa = has_cov ? cov[2 * k * D + 2 * k] : -1, vcc = has_cov ? cov[(2 * k + 1) * D + 2 * k + 1] : -1;
    if (!(vaa > 0 && vcc > 0)) continue;
    it.se_a = std::sqrt(vaa);
    it.se_c = std::sqrt(vcc);
    it.cov_ac = cov[2 * k * D + 2 * k + 1];
    it.a_ci = Interval{true, it.a - STATS_Z95 * it.se_a, it.a + STATS_Z95 * it.se_a};
    if (it.a_ci.low > 0 || it.a_ci.high < 0) {
      // b = -c / a; its gradient (c / a^2, -1 / a).
      it.has_b = true;
      it.b = -it.c / it.a;
      double da = it.c / (it.a * it.a), dc = -1 / it.a;
      double vb = da * da * vaa + dc * dc * vcc + 2 * da * dc * it.cov_ac;
      double se = std::sqrt(std::max(vb, 0.0));
      it.b_ci = Interval{true, it.b - STATS_Z95 * se, it.b + STATS_Z95 * se};
    }
  }
  // Abilities of the runs, with every question they were asked and
  // without each one in turn: per pattern of cells, the log likelihood at
  // each node less the question's own term. A question left out of the fit
  // changes nothing: without it the ability is the whole one.
  std::vector<double> curve = curves(md);
  size_t Q = size_t(m.questions), K = md.column.size(), P = md.patterns.size();
  std::vector<double> pat_ability(P), pat_sd(P), pat_rest(P * K, 0);
  double like[ITEM_NODES];
  auto mean_of = [&](const double* term, double* sd) {
    double top = -1e300, w[ITEM_NODES], sum = 0, mean = 0, sq = 0;
    for (int q = 0; q < ITEM_NODES; ++q) top = std::max(top, like[q] - (term ? term[q] : 0));
    for (int q = 0; q < ITEM_NODES; ++q) {
      w[q] = md.weight[q] * std::exp(like[q] - (term ? term[q] : 0) - top);
      sum += w[q];
    }
    for (int q = 0; q < ITEM_NODES; ++q) {
      mean += w[q] / sum * md.node[q];
      sq += w[q] / sum * md.node[q] * md.node[q];
    }
    if (sd) *sd = std::sqrt(std::max(sq - mean * mean, 0.0));
    return mean;
  };
  std::vector<double> terms(K * ITEM_NODES);
  for (size_t p = 0; p < P; ++p) {
    const Pattern& pt = md.patterns[p];
    std::fill(like, like + ITEM_NODES, 0.0);
    std::fill(terms.begin(), terms.end(), 0.0);
    for (size_t k = 0; k < K; ++k) {
      int v = pt.cell[size_t(md.column[k])];
      if (v == ITEM_NOT_ASKED) continue;
      const double* lp = &curve[(v ? 1 : 2) * K * ITEM_NODES + k * ITEM_NODES];
      for (int n = 0; n < ITEM_NODES; ++n) {
        terms[k * ITEM_NODES + size_t(n)] = lp[n];
        like[n] += lp[n];
      }
    }
    pat_ability[p] = mean_of(nullptr, &pat_sd[p]);
    for (size_t k = 0; k < K; ++k)
      pat_rest[p * K + k] = pt.cell[size_t(md.column[k])] == ITEM_NOT_ASKED ? pat_ability[p] : mean_of(&terms[k * ITEM_NODES], nullptr);
  }
  std::vector<int> fitted_of(Q, -1);
  for (size_t k = 0; k < K; ++k) fitted_of[size_t(md.column[k])] = int(k);
  fit.ability.assign(size_t(m.runs), 0);
  fit.ability_sd.assign(size_t(m.runs), 1);
  fit.rest_ability.assign(size_t(m.runs) * Q, 0);
  for (int r = 0; r < m.runs; ++r) {
    size_t p = size_t(run_pattern[size_t(r)]);
    fit.ability[size_t(r)] = pat_ability[p];
    fit.ability_sd[size_t(r)] = pat_sd[p];
    for (size_t q = 0; q < Q; ++q) {
      if (m.at(r, int(q)) == ITEM_NOT_ASKED) continue;
      fit.rest_ability[size_t(r) * Q + q] = fitted_of[q] < 0 ? pat_ability[p] : pat_rest[p * K + size_t(fitted_of[q])];
    }
  }
  return fit;
}
