# Reference values of tests/analysis/ScaleAnalysisTest.cpp: the scale models of `zevo-pair scale` fitted
# by R's own implementations. Run from the repository's folder:
#
#   Rscript tests/analysis/reference/make-scale-reference.R
#
# on Debian 12 with r-base-core, r-cran-bradleyterry2, r-cran-brglm2 and r-cran-gnm installed. It writes the
# judgements of four made-up panels (ties, pairs left out, both, and 40 objects of which 20 % of the
# pairs are judged) as CSV files beside itself, reads them and the three samples (sample-*.csv, made by
# `zevo-pair export` of examples/Groups), and prints the C++ table of the test (kept in
# make-scale-reference.out):
#   bt        BradleyTerry2::BTm, a tie split into half a win for each side (bias-reduced by brglm2's
#             mean adjustment where the estimate does not exist, as the program does);
#   davidson  Davidson's model as the Poisson log-linear model of the three outcomes of each pair, with
#             a nuisance factor per pair: log mu = alpha_pair + (lambda_i - lambda_j)/2 for a win of i,
#             alpha_pair - (lambda_i - lambda_j)/2 for a win of j, alpha_pair + log nu for a tie; its
#             estimates and standard errors are those of the multinomial likelihood;
#   tm        glm with the probit link on the same half-win counts (brglm2 where needed).
# Every glm is pushed to tight convergence (epsilon 1e-15), far beyond its defaults. At the end it writes
# the panel of 260 objects (large.csv) and its fits (large-fit.csv), which the test reads as they are.
suppressPackageStartupMessages({
    library(BradleyTerry2)
    library(brglm2)
})
options(digits = 15)
here <- "tests/analysis/reference"

# Each of `experts` judges each pair of a fixed share `pair_share` of the pairs with probability `share`.
write_panel <- function(name, n, experts, pair_share, share, tie_rate, seed) {
    set.seed(seed, kind = "Mersenne-Twister", normal.kind = "Inversion", sample.kind = "Rejection")
    ability <- seq(1.2, -1.2, length.out = n)
    objects <- sprintf("O%02d", seq_len(n))
    pairs <- which(upper.tri(matrix(0, n, n)), arr.ind = TRUE)
    pairs <- pairs[order(pairs[, 1], pairs[, 2]), , drop = FALSE]
    chosen <- sort(sample.int(nrow(pairs), round(pair_share * nrow(pairs))))
    rows <- character(0)
    for (e in seq_len(experts)) {
        asked <- chosen[runif(length(chosen)) < share]
        for (k in asked) {
            i <- pairs[k, 1]
            j <- pairs[k, 2]
            u <- runif(1)
            p <- 1 / (1 + exp(ability[j] - ability[i]))
            winner <- if (u < tie_rate) "=" else if (runif(1) < p) objects[i] else objects[j]
            # Half the rows name the pair the other way round.
            if (runif(1) < 0.5) rows <- c(rows, sprintf("E%02d,,,%s,%s,%s", e, objects[i], objects[j], winner))
            else rows <- c(rows, sprintf("E%02d,,,%s,%s,%s", e, objects[j], objects[i], winner))
        }
    }
    writeLines(c("expert,code,date,first,second,winner", rows), file.path(here, paste0(name, ".csv")))
}

write_panel("ties", 5, 6, 1.0, 1.0, 0.25, 101)
write_panel("gaps", 6, 5, 1.0, 0.6, 0.0, 102)
write_panel("both", 7, 6, 1.0, 0.7, 0.2, 103)
write_panel("forty", 40, 12, 0.2, 0.5, 0.15, 104)

# The pair table: i < j in the order the objects first appear, wins of each and ties.
read_panel <- function(file) {
    d <- read.csv(file, encoding = "UTF-8", fileEncoding = "UTF-8-BOM", colClasses = "character",
                  check.names = FALSE)
    objects <- unique(as.vector(t(d[, c("first", "second")])))
    a <- match(d$first, objects)
    b <- match(d$second, objects)
    i <- pmin(a, b)
    j <- pmax(a, b)
    tie <- d$winner %in% c("=", "tie", "ничья")
    wi <- !tie & match(d$winner, objects) == i
    wj <- !tie & !wi
    key <- paste(i, j)
    keys <- unique(key)
    keys <- keys[order(as.integer(sub(" .*", "", keys)), as.integer(sub(".* ", "", keys)))]
    pt <- data.frame(i = as.integer(sub(" .*", "", keys)), j = as.integer(sub(".* ", "", keys)))
    pt$wi <- sapply(keys, function(k) sum(wi[key == k]))
    pt$wj <- sapply(keys, function(k) sum(wj[key == k]))
    pt$t <- sapply(keys, function(k) sum(tie[key == k]))
    list(n = length(objects), pt = pt)
}

connected <- function(n, pt) {
    reach <- matrix(FALSE, n, n)
    diag(reach) <- TRUE
    reach[cbind(pt$i, pt$j)] <- TRUE
    reach[cbind(pt$j, pt$i)] <- TRUE
    for (k in seq_len(n)) reach <- reach | (reach[, k] %o% reach[k, ])
    all(reach)
}

design <- function(n, pt) {
    X <- matrix(0, nrow(pt), n)
    X[cbind(seq_len(nrow(pt)), pt$i)] <- 1
    X[cbind(seq_len(nrow(pt)), pt$j)] <- -1
    X[, -1, drop = FALSE]
}

exists_ml <- function(n, pt) {
    beats <- matrix(FALSE, n, n)
    diag(beats) <- TRUE
    beats[cbind(pt$i, pt$j)] <- pt$wi > 0 | pt$t > 0
    beats[cbind(pt$j, pt$i)] <- pt$wj > 0 | pt$t > 0
    for (k in seq_len(n)) beats <- beats | (beats[, k] %o% beats[k, ])
    all(beats)
}

tight <- glm.control(epsilon = 1e-15, maxit = 200)

fit_binomial <- function(n, pt, link) {
    y <- cbind(pt$wi + pt$t / 2, pt$wj + pt$t / 2)
    X <- design(n, pt)
    if (exists_ml(n, pt)) {
        if (link == "logit") {
            # BTm itself, with the half wins as the counts.
            players <- factor(seq_len(n))
            data <- list(p1 = factor(pt$i, levels = seq_len(n)), p2 = factor(pt$j, levels = seq_len(n)), y = y)
            fit <- suppressWarnings(BTm(y, p1, p2, data = data, control = tight))
            est <- c(0, coef(fit))
            se <- c(0, sqrt(diag(vcov(fit))))
        } else {
            fit <- suppressWarnings(glm(y ~ X - 1, family = binomial(link = link), control = tight))
            est <- c(0, coef(fit))
            se <- c(0, sqrt(diag(vcov(fit))))
        }
        method <- "MaximumLikelihood"
    } else {
        fit <- suppressWarnings(glm(y ~ X - 1, family = binomial(link = link), method = "brglmFit",
                                    type = "AS_mean", epsilon = 1e-15, maxit = 2000))
        est <- c(0, coef(fit))
        se <- c(0, sqrt(diag(vcov(fit))))
        method <- "BiasReduced"
    }
    list(est = unname(est), se = unname(se), method = method, nu = NA, nu_se = NA)
}

# The abilities (the Xl columns), nu (exp of the tie column) and their standard errors of a Poisson fit.
davidson_figures <- function(cf, v) {
    lam <- grep("^Xl", names(cf))
    th <- which(names(cf) == "tie")
    nu <- exp(cf[th])
    list(est = unname(c(0, cf[lam])), se = unname(c(0, sqrt(diag(v)[lam]))), method = "MaximumLikelihood",
         nu = unname(nu), nu_se = unname(nu * sqrt(v[th, th])))
}

fit_davidson <- function(n, pt) {
    m <- nrow(pt)
    X <- design(n, pt)
    long <- data.frame(pair = factor(rep(seq_len(m), 3)), count = c(pt$wi, pt$wj, pt$t))
    Xl <- rbind(X / 2, -X / 2, 0 * X)
    tie <- c(rep(0, 2 * m), rep(1, m))
    fit <- glm(long$count ~ long$pair + Xl + tie, family = poisson, control = tight)
    davidson_figures(coef(fit), vcov(fit))
}

num <- function(x) sprintf("%.12e", x)
vec <- function(x) paste0("{", paste(num(x), collapse = ", "), "}")

cases <- list(
    list("ties", "ties.csv"), list("gaps", "gaps.csv"), list("both", "both.csv"), list("forty", "forty.csv"),
    list("Energy15", "sample-Energy15.csv"), list("Кофейня", "sample-Кофейня.csv"),
    list("Laptops", "sample-Laptops.csv"))
for (c in cases) {
    panel <- read_panel(file.path(here, c[[2]]))
    stopifnot(connected(panel$n, panel$pt))
    models <- list(bt = "JudgementModel::BradleyTerry", tm = "JudgementModel::ThurstoneMosteller")
    if (sum(panel$pt$t) > 0) models$davidson <- "JudgementModel::Davidson"
    for (m in names(models)) {
        f <- switch(m, bt = fit_binomial(panel$n, panel$pt, "logit"), tm = fit_binomial(panel$n, panel$pt, "probit"),
                    davidson = fit_davidson(panel$n, panel$pt))
        nu <- if (is.na(f$nu)) "std::nullopt" else num(f$nu)
        nu_se <- if (is.na(f$nu_se)) "std::nullopt" else num(f$nu_se)
        cat(sprintf("    {\"%s\", \"%s\", %s, FitMethod::%s,\n     %s,\n     %s,\n     %s, %s},\n", c[[1]], c[[2]],
                    models[[m]], f$method, vec(f$est), vec(f$se), nu, nu_se))
    }
}

# A panel of more than 200 objects, whose fit starts from the MM iteration and takes its steps by the
# sparse solver: 260 objects, 6 % of the pairs, four experts. Its figures go to large-fit.csv beside this
# script, a row per model and object. Davidson's model is fitted here by gnm with the pairs' factor
# eliminated, which is the same Poisson model as above without its thousands of dummy columns.
suppressPackageStartupMessages(library(gnm))
fit_davidson_eliminated <- function(n, pt) {
    m <- nrow(pt)
    X <- design(n, pt)
    pair <- factor(rep(seq_len(m), 3))
    count <- c(pt$wi, pt$wj, pt$t)
    Xl <- rbind(X / 2, -X / 2, 0 * X)
    tie <- c(rep(0, 2 * m), rep(1, m))
    fit <- gnm(count ~ Xl + tie - 1, eliminate = pair, family = poisson, tolerance = 1e-13, iterMax = 500,
               verbose = FALSE)
    davidson_figures(coef(fit), vcov(fit))
}

write_panel("large", 260, 4, 0.06, 0.75, 0.15, 105)
panel <- read_panel(file.path(here, "large.csv"))
stopifnot(panel$n == 260, connected(panel$n, panel$pt), exists_ml(panel$n, panel$pt))
rows <- "model,object,ability,standardError,nu,nuStandardError"
for (m in c("bt", "tm", "davidson")) {
    f <- switch(m, bt = fit_binomial(panel$n, panel$pt, "logit"), tm = fit_binomial(panel$n, panel$pt, "probit"),
                davidson = fit_davidson_eliminated(panel$n, panel$pt))
    nu <- if (is.na(f$nu)) "" else num(f$nu)
    nu_se <- if (is.na(f$nu_se)) "" else num(f$nu_se)
    rows <- c(rows, sprintf("%s,%d,%s,%s,%s,%s", m, seq_len(panel$n) - 1, num(f$est), num(f$se), nu, nu_se))
}
writeLines(rows, file.path(here, "large-fit.csv"))
