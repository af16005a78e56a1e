// The analyst's workspace: the list of groups, a group's report, charts and downloads, new groups,
// CSV imports and the experts' invitations. Every figure comes from the server's API; nothing here
// computes a result of its own.
"use strict";

const Charts = [
  ["ranking", "Ранжирование по Гилфорду"],
  ["importance", "Коэффициенты важности"],
  ["scale", "Шкала предпочтений"],
  ["shares", "Матрица долей предпочтения"],
  ["experts", "Компетентность экспертов"],
  ["agreement", "Баллы экспертов по объектам"],
];

const main = document.getElementById("main");

function element(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) {
    if (name === "onclick" || name === "onsubmit" || name === "onchange") {
      node.addEventListener(name.slice(2), value);
    } else if (value !== false && value !== null && value !== undefined) {
      node.setAttribute(name, value === true ? "" : value);
    }
  }
  for (const child of children) {
    if (child !== null && child !== undefined) {
      node.append(child);
    }
  }
  return node;
}

async function api(method, path, body, type) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.body = type ? body : JSON.stringify(body);
    options.headers["Content-Type"] = type || "application/json";
  }
  const response = await fetch(path, options);
  const text = await response.text();
  if (!response.ok) {
    let message = text;
    try {
      message = JSON.parse(text).error;
    } catch (ignored) {
      // not JSON: the text itself
    }
    throw new Error(message || `Ошибка ${response.status}`);
  }
  return text;
}

function base(kind, code) {
  return `/api/${kind === "data" ? "data" : "groups"}/${encodeURIComponent(code)}`;
}

function showError(place, error) {
  place.replaceChildren(element("p", { class: "error", role: "alert" }, error.message || String(error)));
}

function plural(count, one, few, many) {
  const tens = count % 100;
  const units = count % 10;
  if (tens >= 11 && tens <= 14) return `${count} ${many}`;
  if (units === 1) return `${count} ${one}`;
  if (units >= 2 && units <= 4) return `${count} ${few}`;
  return `${count} ${many}`;
}

// ---- the list of groups ----

async function showGroups() {
  document.title = "ZEVO-Pair — группы";
  const list = element("div", { class: "card" }, element("p", { class: "muted" }, "Загрузка…"));
  main.replaceChildren(element("h1", {}, "Группы"), list, newGroupForm(), importForm());
  try {
    const groups = JSON.parse(await api("GET", "/api/groups")).groups;
    const rows = groups.map((group) =>
      element(
        "tr",
        {},
        element("td", {}, element("a", { href: `#/${group.kind === "data" ? "data" : "groups"}/${encodeURIComponent(group.code)}` }, group.code)),
        element("td", {}, group.kind === "data" ? "файл данных" : "папка"),
        group.error
          ? element("td", { colspan: "3", class: "error" }, group.error)
          : element("td", { class: "number" }, String(group.experts)),
        group.error ? null : element("td", { class: "number" }, String(group.objects)),
        group.error ? null : element("td", {}, group.newest || ""),
      ),
    );
    list.replaceChildren(
      element(
        "div",
        { class: "scroll" },
        element(
          "table",
          { class: "groups" },
          element("thead", {}, element("tr", {}, element("th", {}, "Код группы"), element("th", {}, "Вид"),
            element("th", { class: "number" }, "Эксперты"), element("th", { class: "number" }, "Объекты"),
            element("th", {}, "Последняя оценка"))),
          element("tbody", {}, ...rows),
        ),
      ),
    );
    if (groups.length === 0) {
      list.append(element("p", { class: "muted" }, "Групп пока нет."));
    }
  } catch (error) {
    showError(list, error);
  }
}

function newGroupForm() {
  const code = element("input", { id: "new-code", name: "code", required: true, autocomplete: "off" });
  const objects = element("textarea", { id: "new-objects", name: "objects", rows: "6", required: true,
    placeholder: "по одному объекту в строке, от 2 до 15" });
  const status = element("div", { class: "status" });
  const form = element(
    "form",
    { class: "card", id: "new-group", onsubmit: async (event) => {
      event.preventDefault();
      try {
        const names = objects.value.replace(/\s+$/, "").split(/\r?\n/);
        await api("POST", "/api/groups", { code: code.value, objects: names });
        location.hash = `#/groups/${encodeURIComponent(code.value)}`;
      } catch (error) {
        showError(status, error);
      }
    } },
    element("h2", {}, "Новая группа"),
    element("label", { for: "new-code" }, "Код группы (имя папки)"), code,
    element("label", { for: "new-objects" }, "Объекты"), objects,
    element("button", { type: "submit" }, "Создать группу"),
    status,
  );
  return form;
}

function importForm() {
  const code = element("input", { id: "import-code", name: "code", required: true, autocomplete: "off" });
  const file = element("input", { id: "import-file", name: "file", type: "file", accept: ".csv,text/csv", required: true });
  const status = element("div", { class: "status" });
  return element(
    "form",
    { class: "card", id: "import-group", onsubmit: async (event) => {
      event.preventDefault();
      try {
        const text = await file.files[0].arrayBuffer();
        await api("POST", `/api/groups/${encodeURIComponent(code.value)}/import`, text, "text/csv");
        location.hash = `#/groups/${encodeURIComponent(code.value)}`;
      } catch (error) {
        showError(status, error);
      }
    } },
    element("h2", {}, "Импорт CSV в новую группу"),
    element("p", { class: "muted" }, "Столбцы: эксперт, код, дата, первый, второй, победитель (или expert, code, date, first, second, winner)."),
    element("label", { for: "import-code" }, "Код новой группы"), code,
    element("label", { for: "import-file" }, "Файл CSV"), file,
    element("button", { type: "submit" }, "Импортировать"),
    status,
  );
}

// ---- a group ----

// The window's rule for the factor: a point or a comma before the decimals, outside 1 to 3 the nearer
// limit, text that is no number counts as 1.
function outlierFactor(text) {
  const value = Number.parseFloat(text.trim().replace(",", "."));
  if (!Number.isFinite(value)) return 1;
  return Math.min(3, Math.max(1, value));
}

function factorText(value) {
  return String(Math.round(value * 1e6) / 1e6).replace(".", ",");
}

async function showGroup(kind, code) {
  document.title = `ZEVO-Pair — ${code}`;
  const state = { factor: 1.96, statistics: false };
  const factor = element("input", { id: "factor", value: "1,96", inputmode: "decimal", size: "6" });
  const statistics = element("input", { id: "statistics", type: "checkbox" });
  const report = element("pre", { id: "report", class: "report", tabindex: "0" }, "Загрузка…");
  const charts = element("div", { class: "charts", id: "charts" });
  const downloads = element("div", { class: "downloads", id: "downloads" });
  const problem = element("div", { class: "status" });
  const query = () => `?outlier=${encodeURIComponent(String(state.factor))}${state.statistics ? "&statistics=1" : ""}`;

  let generation = 0; // a later refresh makes what an earlier one still fetches go nowhere

  async function refresh() {
    const mine = ++generation;
    problem.replaceChildren();
    report.textContent = "Загрузка…";
    try {
      const text = await api("GET", `${base(kind, code)}/report${query()}`);
      if (mine !== generation) return;
      report.textContent = text;
    } catch (error) {
      if (mine !== generation) return;
      report.textContent = "";
      showError(problem, error);
      return;
    }
    downloads.replaceChildren(
      download(`${base(kind, code)}/report.rtf${query()}`, `Отчёт (${code} Pair.rtf)`),
      download(`${base(kind, code)}/results${query()}`, "Результаты (JSON)", `${code}.json`),
      download(`${base(kind, code)}/export.csv`, "Суждения (CSV)", `${code}.csv`),
    );
    for (const [extension, label] of [["xlsx", "Книга Excel"], ["pdf", "Отчёт PDF"]]) {
      const path = `${base(kind, code)}/report.${extension}${query()}`;
      fetch(path, { method: "HEAD" }).then((response) => {
        if (response.ok && mine === generation) downloads.append(download(path, label, `${code} Pair.${extension}`));
      });
    }
    charts.replaceChildren(...Charts.map(([name, title]) => {
      const figure = element("figure", { class: "chart", id: `chart-${name}` }, element("p", { class: "muted" }, "Загрузка…"));
      api("GET", `${base(kind, code)}/charts/${name}.svg${query()}`).then((svg) => {
        const parsed = new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
        const picture = document.importNode(parsed, true);
        picture.removeAttribute("width");
        picture.removeAttribute("height");
        picture.setAttribute("role", "img");
        picture.setAttribute("aria-label", title);
        figure.replaceChildren(picture);
      }, (error) => showError(figure, error));
      return figure;
    }));
  }

  const apply = () => {
    state.factor = outlierFactor(factor.value);
    factor.value = factorText(state.factor);
    state.statistics = statistics.checked;
    refresh();
  };
  factor.addEventListener("keydown", (event) => {
    if (event.key === "Enter") apply();
  });
  statistics.addEventListener("change", apply);

  main.replaceChildren(
    element("p", {}, element("a", { href: "#/" }, "← Все группы")),
    element("h1", {}, code, element("span", { class: "kind" }, kind === "data" ? " файл данных" : " группа")),
    element(
      "div",
      { class: "card controls" },
      element("label", { for: "factor" }, "Коэффициент выбросов (1–3)"), factor,
      element("button", { type: "button", id: "apply", onclick: apply }, "Пересчитать"),
      element("label", { class: "check", for: "statistics" }, statistics, " Проверка значимости"),
    ),
    problem,
    element("section", { class: "card" }, element("h2", {}, "Отчёт"), report, downloads),
    element("section", { class: "card" }, element("h2", {}, "Диаграммы"), charts),
    kind === "data" ? null : invitations(code),
  );
  refresh();
}

function download(path, label, name) {
  return element("a", { class: "button", href: path, download: name || true }, label);
}

// ---- invitations ----

function invitations(code) {
  const expert = element("input", { id: "expert", required: true, autocomplete: "off" });
  const expertCode = element("input", { id: "expert-code", inputmode: "numeric", size: "5", placeholder: "1" });
  const status = element("div", { class: "status" });
  const list = element("div", { id: "invitations" });
  const path = `/api/groups/${encodeURIComponent(code)}/invitations`;

  async function load() {
    try {
      const items = JSON.parse(await api("GET", path)).invitations;
      if (items.length === 0) {
        list.replaceChildren(element("p", { class: "muted" }, "Приглашений пока нет."));
        return;
      }
      list.replaceChildren(element("div", { class: "scroll" }, element(
        "table",
        { class: "invitations" },
        element("thead", {}, element("tr", {}, element("th", {}, "Эксперт"), element("th", {}, "Ссылка"),
          element("th", {}, "Ответы"), element("th", {}, ""))),
        element("tbody", {}, ...items.map((item) => element(
          "tr",
          {},
          element("td", {}, item.expert),
          element("td", {}, element("input", { class: "link", readonly: true, value: item.url, "aria-label": `Ссылка для ${item.expert}` })),
          element("td", {}, item.finished ? element("span", { class: "done" }, "ответы получены")
            : element("span", {}, element("progress", { max: String(item.total), value: String(item.answered) }),
              ` ${item.answered} из ${item.total}`)),
          element("td", { class: "actions" },
            item.finished ? element("button", { type: "button", onclick: () => act("POST", `${path}/${item.token}/reopen`) }, "Открыть снова") : null,
            element("button", { type: "button", class: "danger", onclick: () => {
              if (confirm(`Удалить приглашение эксперта «${item.expert}»? Записанный файл ответов останется.`)) {
                act("DELETE", `${path}/${item.token}`);
              }
            } }, "Удалить")),
        ))),
      )));
    } catch (error) {
      showError(list, error);
    }
  }

  async function act(method, target) {
    try {
      await api(method, target);
      status.replaceChildren();
    } catch (error) {
      showError(status, error);
    }
    load();
  }

  const form = element(
    "form",
    { id: "invite", onsubmit: async (event) => {
      event.preventDefault();
      try {
        const body = { expert: expert.value.trim() };
        if (expertCode.value.trim() !== "") body.code = expertCode.value.trim();
        await api("POST", path, body);
        expert.value = "";
        expertCode.value = "";
        status.replaceChildren();
      } catch (error) {
        showError(status, error);
      }
      load();
    } },
    element("label", { for: "expert" }, "Фамилия и инициалы эксперта"), expert,
    element("label", { for: "expert-code" }, "Код эксперта"), expertCode,
    element("button", { type: "submit" }, "Пригласить"),
  );
  load();
  const timer = setInterval(() => {
    if (!document.body.contains(list)) {
      clearInterval(timer);
      return;
    }
    load();
  }, 5000);
  return element("section", { class: "card" }, element("h2", {}, "Приглашения экспертов"),
    element("p", { class: "muted" }, "Эксперт открывает свою ссылку в браузере и отвечает на пары; по окончании в группе появляется его файл ответов. Всего в группе не больше 15 экспертов."),
    form, status, list);
}

// ---- routing ----

function route() {
  const match = location.hash.match(/^#\/(groups|data)\/(.+)$/);
  if (match) {
    showGroup(match[1] === "data" ? "data" : "folder", decodeURIComponent(match[2]));
  } else {
    showGroups();
  }
}

window.addEventListener("hashchange", route);
route();
