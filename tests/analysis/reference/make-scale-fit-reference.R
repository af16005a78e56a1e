# Reference values of the figures over the fit that `zevo-pair scale` prints, for judgements with ties and
# pairs left out (tests/analysis/ScaleAnalysisTest.cpp, ScaleFigures). Run from the repository's folder:
#
#   Rscript tests/analysis/reference/make-scale-fit-reference.R
#
# on Debian 12 with r-base-core and r-cran-bradleyterry2 installed. For each panel (the CSV files that
# make-scale-reference.R wrote) it fits BradleyTerry2::BTm, a tie split into half a win for each side
# (for `tm` glm with the probit link on the same half wins), takes the abilities and vcov(), and computes from them, in R's own terms: per expert infit and outfit
# over the judgements the expert made (a tie scoring 0.5), the Wald tests of every pair with
# p.adjust(method = "holm"), each object's rank interval, and the scale separation reliability and
# separation of the centred abilities. It prints the C++ table of the test.
suppressPackageStartupMessages(library(BradleyTerry2))
options(digits = 15)
here <- "tests/analysis/reference"
tight <- glm.control(epsilon = 1e-15, maxit = 200)

figures <- function(file, model) {
    d <- read.csv(file.path(here, file), encoding = "UTF-8", fileEncoding = "UTF-8-BOM",
                  colClasses = "character", check.names = FALSE)
    objects <- unique(as.vector(t(d[, c("first", "second")])))
    experts <- unique(d$expert)
    n <- length(objects)
    a <- match(d$first, objects)
    b <- match(d$second, objects)
    tie <- d$winner %in% c("=", "tie", "ничья")
    x <- ifelse(tie, 0.5, ifelse(match(d$winner, objects) == a, 1, 0)) # the outcome for `first`
    # Half wins per ordered row; BTm sums nothing, so one row per judgement.
    data <- list(p1 = factor(a, levels = seq_len(n)), p2 = factor(b, levels = seq_len(n)))
    y <- cbind(x, 1 - x)
    if (model == "bt") {
        fit <- suppressWarnings(BTm(y, p1, p2, data = data, control = tight))
    } else {
        # Thurstone-Mosteller: glm with the probit link on the same half wins.
        X <- matrix(0, length(a), n)
        X[cbind(seq_along(a), a)] <- 1
        X[cbind(seq_along(a), b)] <- -1
        X <- X[, -1, drop = FALSE]
        fit <- suppressWarnings(glm(y ~ X - 1, family = binomial(link = "probit"), control = tight))
    }
    lambda <- c(0, unname(coef(fit)))
    V <- matrix(0, n, n)
    V[-1, -1] <- unname(vcov(fit))
    # Expert fit.
    p <- if (model == "bt") plogis(lambda[a] - lambda[b]) else pnorm(lambda[a] - lambda[b])
    e <- match(d$expert, experts)
    infit <- sapply(seq_along(experts), function(k) sum(((x - p)^2)[e == k]) / sum((p * (1 - p))[e == k]))
    outfit <- sapply(seq_along(experts), function(k) mean((((x - p)^2) / (p * (1 - p)))[e == k]))
    # Differences.
    pairs <- which(upper.tri(V), arr.ind = TRUE)
    z <- (lambda[pairs[, 1]] - lambda[pairs[, 2]]) /
        sqrt(diag(V)[pairs[, 1]] + diag(V)[pairs[, 2]] - 2 * V[pairs])
    adjusted <- p.adjust(2 * pnorm(-abs(z)), method = "holm")
    S <- matrix(0, n, n)
    real <- adjusted < 0.05
    S[pairs[real, , drop = FALSE]] <- sign(z[real])
    S[pairs[real, 2:1, drop = FALSE]] <- -sign(z[real])
    best <- 1 + rowSums(S == -1)
    worst <- n - rowSums(S == 1)
    # Reliability.
    C <- diag(n) - matrix(1 / n, n, n)
    s2 <- var(lambda)
    mse <- mean(diag(C %*% V %*% t(C)))
    list(lambda = lambda, infit = infit, outfit = outfit, best = best, worst = worst,
         ssr = (s2 - mse) / s2, separation = sqrt(max(s2 - mse, 0) / mse))
}

num <- function(x) sprintf("%.12e", x)
vec <- function(x) paste0("{", paste(num(x), collapse = ", "), "}")
ints <- function(x) paste0("{", paste(x, collapse = ", "), "}")
for (c in list(c("ties.csv", "bt"), c("gaps.csv", "bt"), c("both.csv", "bt"), c("forty.csv", "bt"),
               c("both.csv", "tm"))) {
    file <- c[1]
    f <- figures(file, c[2])
    model <- if (c[2] == "bt") "JudgementModel::BradleyTerry" else "JudgementModel::ThurstoneMosteller"
    cat(sprintf("    {\"%s\", %s,\n     %s,\n     %s,\n     %s,\n     %s,\n     %s,\n     %s, %s},\n", file,
                model, vec(f$lambda), vec(f$infit), vec(f$outfit), ints(f$best), ints(f$worst), num(f$ssr),
                num(f$separation)))
}
