# Reference values of tests/statistics/ScaleFiguresTest.cpp: expert fit, reliability, Wald differences with
# Holm's adjustment, stochastic transitivity and the binomial test, computed here from R's own fits
# (glm, and brglm2's brglmFit where the maximum-likelihood estimate does not exist, both checked against
# BradleyTerry2::BTm) and R's cor(method = "kendall"), cor, p.adjust and binom.test. Run from the
# repository's folder:
#
#   LC_ALL=C.UTF-8 Rscript tests/statistics/reference/make-scale-figures-reference.R
#
# on Debian 12 with r-base-core, r-cran-bradleyterry2 and r-cran-brglm2 installed. It prints the cases
# as C++ initialisers (NAN stands for an absent figure); its output is kept beside it in
# make-scale-figures-reference.out.
suppressPackageStartupMessages({
    library(BradleyTerry2)
    library(brglm2)
})
options(digits = 15)

# The answer strings of a group folder's plain answer files, in the order the program opens them (file
# names compared without regard to case).
read_group <- function(folder) {
    files <- list.files(folder, pattern = "Pair\\.txt$", full.names = TRUE)
    files <- files[order(tolower(basename(files)))]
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

pairs_of <- function(n) {
    p <- which(upper.tri(matrix(0, n, n)), arr.ind = TRUE)
    p[order(p[, 1], p[, 2]), , drop = FALSE]
}

# [expert, pair] = 1 when the expert chose the pair's first object.
choices <- function(answers) {
    matrix(as.integer(unlist(strsplit(answers, "")) == "1"), nrow = length(answers), byrow = TRUE)
}

strongly_connected <- function(n, P, wins1, wins2) {
    A <- matrix(FALSE, n, n)
    diag(A) <- TRUE
    A[P] <- wins1 > 0
    A[P[, 2:1, drop = FALSE]] <- wins2 > 0
    for (k in 1:n) A <- A | (A[, k] %o% A[k, ])
    all(A)
}

# The logit fit: abilities with the first object 0 and the n x n covariance with its row and column 0.
fit_bt <- function(n, P, wins1, wins2) {
    X <- matrix(0, nrow(P), n)
    X[cbind(seq_len(nrow(P)), P[, 1])] <- 1
    X[cbind(seq_len(nrow(P)), P[, 2])] <- -1
    X <- X[, -1, drop = FALSE]
    y <- cbind(wins1, wins2)
    d <- data.frame(win1 = wins1, win2 = wins2, player1 = factor(P[, 1], levels = 1:n),
                    player2 = factor(P[, 2], levels = 1:n))
    if (strongly_connected(n, P, wins1, wins2)) {
        fit <- glm(y ~ X - 1, family = binomial, control = glm.control(epsilon = 1e-15, maxit = 1000))
        fit <- glm(y ~ X - 1, family = binomial, start = coef(fit),
                   control = glm.control(epsilon = 1e-15, maxit = 1000))
        bt <- BTm(cbind(win1, win2), player1, player2, data = d, refcat = "1",
                  control = glm.control(epsilon = 1e-15, maxit = 1000))
    } else {
        fit <- suppressWarnings(glm(y ~ X - 1, family = binomial, method = "brglmFit", type = "AS_mean",
                                    control = brglmControl(epsilon = 1e-15, maxit = 10000)))
        bt <- suppressWarnings(BTm(cbind(win1, win2), player1, player2, data = d, refcat = "1", br = TRUE,
                  control.brglm = brglm::brglm.control(br.epsilon = 1e-15, br.maxit = 10000)))
    }
    stopifnot(max(abs(coef(bt) - coef(fit))) < 1e-7)
    V <- matrix(0, n, n)
    V[-1, -1] <- vcov(fit)
    list(lambda = c(0, unname(coef(fit))), V = V)
}

kendall <- function(x, y) {
    if (sd(x) == 0 || sd(y) == 0) NA else cor(x, y, method = "kendall")
}

expert_fit <- function(n, P, x, lambda) {
    m <- nrow(x)
    # p and its complement each from plogis, so that a probability near 1 keeps the digits of 1 - p.
    p <- plogis(lambda[P[, 1]] - lambda[P[, 2]])
    q <- plogis(lambda[P[, 1]] - lambda[P[, 2]], lower.tail = FALSE)
    residual <- function(xe) xe * q - (1 - xe) * p
    infit <- apply(x, 1, function(xe) sum(residual(xe)^2) / sum(p * q))
    outfit <- apply(x, 1, function(xe) mean(residual(xe)^2 / (p * q)))
    misfit <- if (m >= 3) infit > mean(infit) + 2 * sd(infit) else rep(FALSE, m)
    total <- colSums(x)
    modal <- sapply(seq_len(m), function(e) {
        if (m < 3) return(NA)
        others <- total - x[e, ]
        decided <- 2 * others != m - 1
        if (!any(decided)) return(NA)
        mean((x[e, decided] == 1) == (2 * others[decided] > m - 1))
    })
    pts <- points_of(n, P, x)
    tau <- sapply(seq_len(m), function(e) if (m < 2) NA else kendall(pts[e, ], colSums(pts) - pts[e, ]))
    list(infit = infit, outfit = outfit, misfit = misfit, modal = modal, tau = tau)
}

points_of <- function(n, P, x) {
    matrix(apply(x, 1, function(xe) {
        s <- numeric(n)
        for (k in seq_along(xe)) {
            if (xe[k] == 1) s[P[k, 1]] <- s[P[k, 1]] + 1 else s[P[k, 2]] <- s[P[k, 2]] + 1
        }
        s
    }), nrow = nrow(x), byrow = TRUE)
}

reliability <- function(n, P, x, lambda, V) {
    C <- diag(n) - matrix(1 / n, n, n)
    s2 <- var(lambda - mean(lambda))
    mse <- mean(diag(C %*% V %*% C))
    ssr <- if (s2 < 1e-20) NA else (s2 - mse) / s2
    sep <- if (s2 < 1e-20) NA else sqrt(max(s2 - mse, 0) / mse)
    m <- nrow(x)
    split <- NA
    splits <- 0
    if (m >= 2) {
        pts <- points_of(n, P, x)
        halves <- combn(m, floor(m / 2))
        if (m %% 2 == 0) halves <- halves[, halves[1, ] == 1, drop = FALSE]
        sb <- c()
        for (h in seq_len(ncol(halves))) {
            a <- colSums(pts[halves[, h], , drop = FALSE])
            b <- colSums(pts[-halves[, h], , drop = FALSE])
            if (sd(a) == 0 || sd(b) == 0) next
            r <- cor(a, b)
            if (abs(r + 1) < 1e-12) next
            sb <- c(sb, 2 * r / (1 + r))
        }
        if (length(sb) > 0) {
            split <- mean(sb)
            splits <- length(sb)
        }
    }
    list(ssr = ssr, sep = sep, split = split, splits = splits)
}

differences <- function(n, lambda, V) {
    Z <- matrix(0, n, n)
    for (i in 1:n) for (j in 1:n) if (i != j) Z[i, j] <- (lambda[i] - lambda[j]) / sqrt(V[i, i] + V[j, j] - 2 * V[i, j])
    pv <- 2 * pnorm(-abs(Z))
    up <- which(upper.tri(Z), arr.ind = TRUE)
    up <- up[order(up[, 1], up[, 2]), , drop = FALSE]
    adj <- matrix(0, n, n)
    adj[up] <- p.adjust(pv[up], "holm")
    adj[up[, 2:1, drop = FALSE]] <- adj[up]
    sig <- sign(Z) * (adj < 0.05)
    diag(sig) <- 0
    lower <- 1 + rowSums(sig == -1)
    upper <- n - rowSums(sig == 1)
    list(z = Z[up], adj = adj[up], lower = lower, upper = upper)
}

transitivity <- function(n, P, x) {
    S <- matrix(NA, n, n)
    # Both shares as one division of the counts, so that equal shares are equal in floating point.
    S[P] <- colSums(x) / nrow(x)
    S[P[, 2:1, drop = FALSE]] <- (nrow(x) - colSums(x)) / nrow(x)
    counts <- c(chains = 0, weak = 0, moderate = 0, strong = 0)
    first <- c()
    for (i in 1:n) for (j in 1:n) for (k in 1:n) {
        if (length(unique(c(i, j, k))) < 3) next
        if (S[i, j] < 0.5 || S[j, k] < 0.5) next
        counts["chains"] <- counts["chains"] + 1
        if (S[i, k] < 0.5) {
            counts["weak"] <- counts["weak"] + 1
            if (length(first) < 3 * 100) first <- c(first, i - 1, j - 1, k - 1)
        }
        if (S[i, k] < min(S[i, j], S[j, k])) counts["moderate"] <- counts["moderate"] + 1
        if (S[i, k] < max(S[i, j], S[j, k])) counts["strong"] <- counts["strong"] + 1
    }
    list(counts = counts, first = first)
}

num <- function(v) paste(ifelse(is.na(v), "NAN", formatC(v, digits = 12, format = "e")), collapse = ", ")
int <- function(v) paste(as.integer(v), collapse = ", ")

report <- function(label, source, n, answers) {
    P <- pairs_of(n)
    x <- choices(answers)
    fit <- fit_bt(n, P, colSums(x), nrow(x) - colSums(x))
    ef <- expert_fit(n, P, x, fit$lambda)
    rel <- reliability(n, P, x, fit$lambda, fit$V)
    dif <- differences(n, fit$lambda, fit$V)
    tr <- transitivity(n, P, x)
    cat(sprintf("    {\"%s\",\n     %s,\n", label, source))
    cat(sprintf("     {%s},\n     {%s},\n     {%s},\n", num(ef$infit), num(ef$outfit),
                paste(ifelse(ef$misfit, "true", "false"), collapse = ", ")))
    cat(sprintf("     {%s},\n     {%s},\n", num(ef$modal), num(ef$tau)))
    cat(sprintf("     %s, %s, %s, %d,\n", num(rel$ssr), num(rel$sep), num(rel$split), rel$splits))
    cat(sprintf("     {%s},\n     {%s},\n", num(dif$z), num(dif$adj)))
    cat(sprintf("     {%s},\n     {%s},\n", int(dif$lower), int(dif$upper)))
    cat(sprintf("     {%s},\n     {%s}},\n", int(tr$counts), int(tr$first)))
}

for (g in c("Energy15", "Кофейня", "Laptops")) {
    grp <- read_group(file.path("examples", "Groups", g))
    report(g, sprintf("Sample(\"%s\")", g), grp$n, grp$answers)
}

answers_case <- function(label, n, answers) {
    report(label, sprintf("Answers(%d, {%s})", n, paste0("\"", answers, "\"", collapse = ", ")), n, answers)
}
answers_case("one expert", 4, c("111011"))
answers_case("two experts", 4, c("101100", "111000"))
answers_case("three experts", 4, c("111011", "110111", "011101"))
answers_case("two objects", 2, c("1", "1", "1", "0"))
answers_case("three objects", 3, c("101", "100", "110", "001", "111"))
answers_case("identical experts", 4, rep("110101", 5))
# Five experts agree on the order 1 > 2 > 3 > 4, one answers every pair the other way round.
answers_case("one expert against the others", 4, c(rep("111111", 3), "111110", "011111", "000000"))
answers_case("object 1 wins everything", 4, c("111101", "111010", "111100"))
answers_case("every answer 1", 15, rep(strrep("1", 105), 15))

cat("// binom.test(k, n)$p.value\n")
for (kn in list(c(0, 10), c(3, 10), c(5, 10), c(7, 10), c(30, 105), c(52, 105), c(53, 105), c(0, 1), c(1, 1))) {
    cat(sprintf("    {%d, %d, %s},\n", kn[1], kn[2], num(binom.test(kn[1], kn[2])$p.value)))
}
