# Reference values of tests/statistics/ScaleModelsTest.cpp and AgreementTest.cpp, computed with R's own
# implementations of the models and tests. Run from the repository's folder:
#
#   Rscript tests/statistics/reference/make-reference.R
#
# on Debian 12 with r-base-core, r-cran-bradleyterry2, r-cran-psychotools and r-cran-brglm2 installed.
# Every fit is pushed to tight convergence: the default tolerances of glm and brglm are far looser than
# the 1e-6 the tests ask for, and glm reports the standard errors of its last-but-one iteration, so the
# iterations continue until nothing moves any more. Its output is kept beside it in make-reference.out.
# For the group in which all fifteen experts answer "1" everywhere brglm and brglm2 warn that they stop
# at their iteration limit (fitted probabilities within 1e-21 of 0 and 1 defeat the 1e-15 tolerance in
# double precision); the two still agree to 1e-8, which the script checks.
suppressPackageStartupMessages({
    library(BradleyTerry2)
    library(brglm2)
    library(psychotools)
})
options(digits = 15)

# The answer strings of a group folder's plain answer files (the UTF-8 copies the examples keep
# beside the enciphered ones): line 10 holds n, line 12 + n the answers.
read_group <- function(folder) {
    files <- list.files(folder, pattern = "Pair\\.txt$", full.names = TRUE)
    answers <- character(0)
    n <- NA
    for (f in files) {
        con <- file(f, encoding = "UTF-8")
        lines <- readLines(con, warn = FALSE)
        close(con)
        n <- as.integer(lines[10])
        answers <- c(answers, lines[12 + n])
    }
    list(n = n, answers = answers)
}

# Every pair i < j in answer order, with the counts of experts who chose i and who chose j.
pair_table <- function(n, answers) {
    pairs <- which(upper.tri(matrix(0, n, n)), arr.ind = TRUE)
    pairs <- pairs[order(pairs[, 1], pairs[, 2]), , drop = FALSE]
    first <- sapply(seq_len(nrow(pairs)), function(k)
        sum(substr(answers, k, k) == "1"))
    data.frame(i = pairs[, 1], j = pairs[, 2], win1 = first, win2 = length(answers) - first)
}

scores <- function(n, answers) {
    t(sapply(answers, function(a) {
        s <- numeric(n)
        k <- 0
        for (i in 1:(n - 1)) for (j in (i + 1):n) {
            k <- k + 1
            if (substr(a, k, k) == "1") s[i] <- s[i] + 1 else s[j] <- s[j] + 1
        }
        s
    }))
}

design <- function(n, pt) {
    X <- matrix(0, nrow(pt), n)
    X[cbind(seq_len(nrow(pt)), pt$i)] <- 1
    X[cbind(seq_len(nrow(pt)), pt$j)] <- -1
    X[, -1, drop = FALSE]
}

strongly_connected <- function(n, pt) {
    A <- matrix(FALSE, n, n)
    diag(A) <- TRUE
    A[cbind(pt$i, pt$j)] <- pt$win1 > 0
    A[cbind(pt$j, pt$i)] <- pt$win2 > 0
    for (k in 1:n) A <- A | (A[, k] %o% A[k, ])
    all(A)
}

fmt <- function(x) paste(formatC(x, digits = 12, format = "e"), collapse = ", ")

report_fit <- function(label, n, pt, link) {
    X <- design(n, pt)
    ml <- strongly_connected(n, pt)
    y <- cbind(pt$win1, pt$win2)
    d <- data.frame(win1 = pt$win1, win2 = pt$win2,
                    player1 = factor(pt$i, levels = 1:n), player2 = factor(pt$j, levels = 1:n))
    if (ml) {
        fit <- glm(y ~ X - 1, family = binomial(link),
                   control = glm.control(epsilon = 1e-15, maxit = 1000))
        # One more iteration from the converged values, so that the standard errors belong to them.
        fit <- glm(y ~ X - 1, family = binomial(link), start = coef(fit),
                   control = glm.control(epsilon = 1e-15, maxit = 1000))
        bt <- BTm(cbind(win1, win2), player1, player2, data = d, refcat = "1",
                  family = binomial(link), control = glm.control(epsilon = 1e-15, maxit = 1000))
        stopifnot(max(abs(coef(bt) - coef(fit))) < 1e-9)
        if (link == "logit") {
            # psychotools fits Bradley-Terry from the experts' single comparisons.
            m <- pt$win1[1] + pt$win2[1]
            # paircomp takes the pairs in the order (1,2), (1,3), (2,3), (1,4), ...
            order_pc <- order(pt$j, pt$i)
            M <- sapply(order_pc, function(k) c(rep(1, pt$win1[k]), rep(-1, pt$win2[k])))
            pc <- paircomp(matrix(M, nrow = m), labels = as.character(1:n))
            pm <- btmodel(pc, ref = 1, epsilon = 1e-15, maxit = 1000)
            stopifnot(max(abs(coef(pm) - coef(fit))) < 1e-6)
        }
    } else {
        fit <- glm(y ~ X - 1, family = binomial(link), method = "brglmFit", type = "AS_mean",
                   control = brglmControl(epsilon = 1e-15, maxit = 10000))
        bt <- BTm(cbind(win1, win2), player1, player2, data = d, refcat = "1", br = TRUE,
                  family = binomial(link), control.brglm = brglm::brglm.control(br.epsilon = 1e-15,
                  br.maxit = 10000))
        stopifnot(max(abs(coef(bt) - coef(fit))) < 1e-8)
    }
    se <- sqrt(diag(vcov(fit)))
    stopifnot(max(abs(sqrt(diag(vcov(bt))) - se)) < 1e-7)
    cat(sprintf("// %s, %s, %s\n", label, link, if (ml) "maximum likelihood" else "bias-reduced"))
    cat(sprintf("abilities {0, %s}\n", fmt(coef(fit))))
    cat(sprintf("standardErrors {0, %s}\n", fmt(se)))
    cat(sprintf("deviance %s df %d p %s\n", fmt(deviance(fit)), (n - 1) * (n - 2) / 2,
                fmt(pchisq(deviance(fit), (n - 1) * (n - 2) / 2, lower.tail = FALSE))))
    if (link == "logit") {
        w <- exp(c(0, coef(fit)))
        cat(sprintf("worths {%s}\n", fmt(w / sum(w))))
    }
}

report_group <- function(label, n, answers) {
    pt <- pair_table(n, answers)
    s <- scores(n, answers)
    if (length(answers) > 1 && n > 2) {
        fr <- friedman.test(s)
        cat(sprintf("// %s: Friedman chi-square %s on %d df, p %s\n", label, fmt(fr$statistic),
                    fr$parameter, fmt(fr$p.value)))
    }
    report_fit(label, n, pt, "logit")
    report_fit(label, n, pt, "probit")
}

for (g in c("Energy15", "Кофейня", "Laptops")) {
    grp <- read_group(file.path("examples", "Groups", g))
    report_group(g, grp$n, grp$answers)
}

# The edge groups of the tests.
report_group("object 1 wins everything, others mixed", 4, c("111101", "111010", "111100"))
report_group("one expert, every answer 1", 4, c("111111"))
report_group("two objects, 3 to 1", 2, c("1", "1", "1", "0"))
report_group("two objects, all choose the first", 2, c("1", "1"))
report_group("two objects, one expert", 2, c("1"))
report_group("fifteen experts, every answer 1", 15, rep(strrep("1", 105), 15))
report_group("five experts identical", 3, rep("101", 5))

# The chi-square approximation of circular triads for 8 objects and none of them: chi-square 50 on 21 df.
cat(sprintf("// circular triads, n = 8, c = 0: p %s\n", fmt(pchisq(50, 21, lower.tail = FALSE))))
