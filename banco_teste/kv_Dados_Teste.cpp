/*
 * Builds the same sample rows on every call from fixed tables. Clients are numbered in order and
 * products are copied from cProdutos. The items of the hundred invoices come from a fifty-slot
 * cycle of product position, quantity and client code. Products are filled first because each
 * item's price is read back from wDados.Produtos. The slot index carries over from one invoice to
 * the next, so each invoice starts where the previous one stopped, and a static_assert keeps the
 * per-invoice counts equal to the item total.
 */
#include "banco_teste/kv_Dados_Teste.h"

#include <array>

namespace {

// One product in constexpr form; its four doubles go, in this order, to cstMP, cstPS, cstSP and
// Markup of TProduto_Teste.
struct TProduto_Fixo {
  const char *codigo;
  const char *descricao;  // UTF-8
  double mp, ps, sp, markup;
};

// The values of cSlot_Produto are positions in this array, so reordering it changes the product
// and price of every generated item.
constexpr std::array<TProduto_Fixo, 12> cProdutos{{
    {"C-0002", "Capacitor mod.D09", 1.22, 0.22, 0.92, 1.12},
    {"L-0391", "Luvas latex com talco", 2.45, 0.45, 0.95, 1.22},
    {"E-1964", "Régua Acrílico", 1.45, 1.45, 0.18, 1.31},
    {"F-0293", "Cjto chave e alicate", 21.31, 1.31, 0.71, 1.21},
    {"T-1230", "Tinta PVC 50ml", 9.40, 1.40, 1.12, 1.24},
    {"E-8201", "Fita adesiva 50cm", 4.40, 2.40, 2.12, 1.23},
    {"S-8192", "Suporte caixa som mod.M12", 29.10, 9.10, 1.10, 1.05},
    {"E-2910", "Grampeador A-266", 4.10, 4.00, 1.20, 1.19},
    {"C-4277", "Cabo RJ45 Cat 5 mod.A64", 20.00, 1.10, 0.90, 1.31},
    {"I-0912", "Caixa envelope mod.0912", 10.30, 1.30, 1.21, 1.18},
    {"I-1281", "Mousepad 3D com adesivo", 15.00, 1.10, 0.70, 1.43},
    {"L-9441", "Lampada LED mod.20 - 5W", 12.90, 2.95, 1.02, 1.57},
}};

// Invented firms, codes 1 to 12.
constexpr std::array<const char *, 12> cClientes{
    "Alvorada Comércio de Materiais Ltda",
    "Borba & Filhos Distribuidora",
    "Casa Serrana Utilidades",
    "Delta Sul Eletrônicos Ltda",
    "Estrela Guia Papelaria",
    "Ferragens Monte Claro",
    "Galpão do Escritório ME",
    "Horizonte Suprimentos Industriais",
    "Ipê Amarelo Artigos Escolares",
    "Jacarandá Serviços Gráficos",
    "Lumen Iluminação e Decoração",
    "Mirante Informática Ltda",
};

// The cycle of item slots: product position, quantity and client code of each slot.
constexpr std::array<int, 50> cSlot_Produto{1,  2, 3, 4,  5, 6, 7,  8, 0, 10, 0, 9, 6,  10, 2, 6, 4,
                                            11, 3, 3, 5,  3, 6, 10, 2, 7, 5,  2, 6, 11, 8,  0, 0, 2,
                                            4,  1, 1, 10, 3, 6, 2,  3, 6, 0,  6, 0, 0,  4,  3, 10};
// Sale quantities, taken as they are and stored as double on each item.
constexpr std::array<int, 50> cSlot_Quantidade{11, 12, 23, 4,  15, 6,  1,  7,  29, 40, 58, 89, 22, 7,  60, 44, 30,
                                               29, 31, 35, 47, 11, 78, 90, 28, 81, 14, 29, 4,  69, 2,  72, 52, 34,
                                               73, 45, 2,  27, 52, 9,  81, 12, 8,  40, 76, 4,  4,  25, 16, 59};
// Client codes from 1 to 12, matching position plus one in cClientes.
constexpr std::array<int, 50> cSlot_Cliente{2, 3, 5,  12, 4, 6,  8, 10, 11, 1, 12, 11, 9, 3, 3,  3,  5,
                                            5, 1, 10, 6,  4, 10, 7, 5,  5,  8, 2,  3,  7, 2, 12, 11, 5,
                                            9, 9, 8,  7,  4, 2,  9, 4,  9,  2, 3,  12, 8, 4, 9,  10};

// Items of each of the hundred invoices: 446 in all.
constexpr std::array<int, 100> cItens_Nota{5, 4, 8, 5, 2, 9, 7, 3, 4, 5, 4, 4, 5, 9, 4, 3, 7, 4, 7, 6, 4, 4, 5, 7, 4,
                                           4, 2, 5, 4, 7, 2, 2, 3, 5, 2, 3, 5, 7, 5, 2, 2, 6, 7, 5, 2, 2, 5, 4, 4, 4,
                                           6, 7, 3, 7, 6, 7, 2, 3, 2, 3, 5, 6, 7, 2, 6, 4, 2, 2, 4, 5, 2, 5, 3, 6, 3,
                                           3, 7, 4, 2, 9, 3, 6, 4, 3, 4, 2, 2, 5, 4, 7, 8, 3, 2, 4, 4, 2, 8, 2, 9, 3};

// Kept constexpr so the item total can be checked at compile time.
constexpr int Soma(const std::array<int, 100> &wValores) {
  int wTotal = 0;
  for (int v : wValores) wTotal += v;
  return wTotal;
}
// The build fails if cItens_Nota is edited without its sum staying at the item count the header
// promises.
static_assert(Soma(cItens_Nota) == 446);

}  // namespace

TDados_Teste Gerar_Dados_Teste(const QDate &wHoje) {
  TDados_Teste wDados;
  // Codes are position plus one, so the list holds codes 1 to 12 in order.
  for (int i = 0; i < int(cClientes.size()); ++i) wDados.Clientes.append({i + 1, QString::fromUtf8(cClientes[i])});
  // Codes are plain ASCII and read as Latin-1, while descriptions carry accents and are decoded as
  // UTF-8.
  for (const TProduto_Fixo &p : cProdutos)
    wDados.Produtos.append({QString::fromLatin1(p.codigo), QString::fromUtf8(p.descricao), p.mp, p.ps, p.sp, p.markup});

  // Shared by all invoices, so it is not reset per invoice.
  int wSlot = 0;
  for (int i = 1; i <= int(cItens_Nota.size()); ++i) {
    TNota_Teste wNota;
    // Numbers run from 2001 to 2100.
    wNota.nNF = 2000 + i;
    // Integer division puts about three invoices on each day: i = 1 and 2 fall one day before
    // wHoje, i = 3 to 5 fall two days before, and i = 99 and 100 fall 34 days before.
    wNota.dtNF = QDateTime(wHoje.addDays(-((i / 3) + 1)), QTime(0, 0));
    for (int k = 1; k <= cItens_Nota[i - 1]; ++k) {
      // The first slot picks position 1, product L-0391.
      const TProduto_Teste &p = wDados.Produtos[cSlot_Produto[wSlot]];
      // Item numbers k restart at 1 in each invoice. For L-0391 the unit price is (2.45 + 0.45 +
      // 0.95) x 1.22 = 4.697, kept unrounded.
      TItem_Teste wItem{wNota.nNF, k, p.codPROD, (p.cstMP + p.cstPS + p.cstSP) * p.Markup,
                        double(cSlot_Quantidade[wSlot])};
      // With the first slot's quantity of 11, this adds 4.697 x 11 = 51.667 to invoice 2001.
      wNota.vlrTOTAL += wItem.vlrUNITARIO * wItem.qtdVENDA;
      wDados.Itens.append(wItem);
      // Wraps after slot 49 back to slot 0.
      wSlot = (wSlot + 1) % int(cSlot_Produto.size());
    }
    // The invoice takes the client of the slot after its last item.
    wNota.codCLIENTE = cSlot_Cliente[wSlot];
    // For invoice 2001 the five items use slots 0 to 4, so it takes cSlot_Cliente[5], client 6.
    wDados.Notas.append(wNota);
  }
  return wDados;
}
