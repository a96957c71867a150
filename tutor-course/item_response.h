// Item response figures of a lesson that stay valid when branches choose
// the questions: a two-parameter logistic model
//
//   P(right | ability t) = 1 / (1 + exp(-(a t + c)))
//
// with abilities from a standard normal distribution, fitted by marginal
// maximum likelihood (the EM steps of Bock and Aitkin over Gauss-Hermite
// nodes). A run's likelihood takes only the questions it was asked; since a
// branch depends only on answers already given, the questions not asked
// carry no information on the parameters and the estimates keep their
// meaning (unlike sums over "the questions asked").
//
// Two weak normal penalties, a ~ N(ITEM_PRIOR_MEAN_A, ITEM_PRIOR_SD_A^2) and
// c ~ N(0, ITEM_PRIOR_SD_C^2), keep the estimates finite for small classes
// (a question answered right by all but one run) and pull a question's
// discrimination toward the usual 1 when its few answers say little, which
// steadies the abilities; a question whose answers say otherwise still
// comes out below 0. They are part of the maximised function, so the
// intervals include them.
//
// Per question: discrimination a and difficulty b = -c / a (the ability, in
// standard deviations of the class from its mean, at which half answer
// right), both with Wald 95 % intervals from the observed information
// (Louis' formula: the posterior mean of the complete-data information less
// the posterior variance of its score). Per run: the posterior mean of the
// ability (EAP), and the same without one question (for grouping the runs
// that answered it by the rest of what they showed).
#pragma once
#include <vector>

#include "tutor-course/item_stats.h"

constexpr int ITEM_NODES = 21;  // Gauss-Hermite nodes over the ability
enum {
  ITEM_EM_STEPS = 5000,  // at most; the fit stops when nothing moves by ITEM_EM_TOL
  ITEM_NEWTON_STEPS = 30,
};
constexpr double ITEM_EM_TOL = 1e-9;
constexpr double ITEM_PRIOR_MEAN_A = 1.0;
constexpr double ITEM_PRIOR_SD_A = 1.0;
constexpr double ITEM_PRIOR_SD_C = 4.0;

// The nodes and weights of the standard normal (weights sum to 1).
void item_hermite_nodes(double node[ITEM_NODES], double weight[ITEM_NODES]);

struct IrtItem {
  bool fitted = false;   // false: no spread in its answers (all right or all wrong), or never asked
  double a = 0, c = 0;   // slope and intercept
  double se_a = 0, se_c = 0, cov_ac = 0;
  Interval a_ci;         // Wald 95 %
  bool has_b = false;    // a's interval excludes 0: a difficulty means something
  double b = 0;          // -c / a
  Interval b_ci;         // delta method
};

struct IrtFit {
  bool fitted = false;       // at least one question fitted and one run
  bool converged = false;
  int steps = 0;
  double log_lik = 0;        // the maximised function (penalties included)
  std::vector<IrtItem> items;      // one per column of the matrix
  std::vector<double> ability;     // EAP of each run
  std::vector<double> ability_sd;  // its posterior standard deviation
  // runs x questions: the EAP without that question (0 where not asked)
  std::vector<double> rest_ability;
};

// The fit over a run-by-question table (ITEM_NOT_ASKED cells left out).
// Runs with the same cells are taken together, in the order of their
// cells, so the figures do not depend on the order of the runs.
IrtFit item_response_fit(const ItemMatrix& m);
