#pragma once
// Connection settings: the name=value list, the comma form of list-valued settings, the
// encrypted envelope and the files Quadrivo.ZXF (connection settings) and Quadrivo.USR
// (remembered login), plus the plain logic of the settings editor (which values it writes and
// how it shows a stored list).
#include <QString>
#include <QStringList>
#include <optional>

#include "base/kv_Resultado.h"
#include "formatos/kv_Cifra.h"

// A list of name=value lines. The name is the text before the first "=" (the whole line when
// there is none, with an empty value); names are looked up without regard to case, first match.
class TLista_Parametros {
 public:
  TLista_Parametros() = default;
  explicit TLista_Parametros(QStringList wLinhas) : wLinhas(std::move(wLinhas)) {}
  // Lines split at CR LF, CR or LF; a final line break adds no line.
  static TLista_Parametros De_Texto(const QString &wTexto);
  // Every line followed by CR LF.
  QString Texto() const;

  const QStringList &Linhas() const { return wLinhas; }
  bool Possui(const QString &wNome) const { return Indice(wNome) >= 0; }
  std::optional<QString> Valor(const QString &wNome) const;
  QString Valor(const QString &wNome, const QString &wPadrao) const { return Valor(wNome).value_or(wPadrao); }
  // Replaces the value of the first matching line, or appends name=value.
  void Definir(const QString &wNome, const QString &wValor);
  void Adicionar(const QString &wNome, const QString &wValor) { wLinhas.append(wNome + u'=' + wValor); }
  int Indice(const QString &wNome) const;
  bool operator==(const TLista_Parametros &) const = default;

 private:
  QStringList wLinhas;
};

// Comma form of a list of lines: lines joined by ","; a line holding a double quote, a comma, a
// blank or a control character is double-quoted (inner quotes doubled); one empty line is "\"\"",
// no line the empty text.
QString Texto_Virgulas(const QStringList &wLinhas);
// Reading: blanks and control characters (1-32) around items are skipped and, outside quotes,
// end an item; a quoted item runs to its closing quote ("" inside is one quote; unclosed runs to
// the end); a final "," adds an empty item; a NUL character ends the text.
QStringList Linhas_Virgulas(const QString &wTexto);

// Keys of the connection settings, in the order the settings file holds them.
namespace cf {
inline const QString Tipo_BD = QStringLiteral("cf_Tipo_BD"), Servidor = QStringLiteral("cf_Servidor"),
                     Porta = QStringLiteral("cf_Porta"), Usuario = QStringLiteral("cf_Usuario"),
                     Senha = QStringLiteral("cf_Senha"), Schema = QStringLiteral("cf_Schema"),
                     Bancos = QStringLiteral("cf_Bancos"), Configuracoes = QStringLiteral("cf_Configuracoes"),
                     Timeout = QStringLiteral("cf_Timeout"), Mem_Nome = QStringLiteral("cf_Mem_Nome"),
                     Mem_Senha = QStringLiteral("cf_Mem_Senha"), Mem_Banco = QStringLiteral("cf_Mem_Banco"),
                     Config_HTTP = QStringLiteral("cf_Config_HTTP"), Config_Disk = QStringLiteral("cf_Config_Disk"),
                     Config_Key = QStringLiteral("cf_Config_Key");
}  // namespace cf

// Entries of the back-end choice cf_Tipo_BD, by index 0 to 10.
QStringList Opcoes_Tipo_BD();
inline constexpr int cQuantidade_Tipos_BD = 11;

// What the settings editor holds: its controls' values.
struct TConfiguracao_Conexao {
  int wTipo_BD = 0;
  QString wServidor, wPorta = QStringLiteral("0"), wUsuario, wSenha, wSchema;
  QStringList wBancos, wConfiguracoes;  // the memos' lines
  QString wTimeout = QStringLiteral("0");
  bool wMem_Nome = true, wMem_Senha = true, wMem_Banco = true;
  QString wConfig_HTTP, wConfig_Disk;
  QStringList wConfig_Key;  // the memo's lines
  bool operator==(const TConfiguracao_Conexao &) const = default;
};

// The fifteen lines the editor's confirm button writes, in file order.
TLista_Parametros Lista_Configuracao(const TConfiguracao_Conexao &wConfiguracao);
// The editor's values for a stored list: defaults, then the keys of the selected entry only
// (port outside 0-65535 and time limit outside 0-999 shown as "0"; cf_Config_Key read back from
// the comma form into its lines).
TConfiguracao_Conexao Configuracao_De_Lista(const TLista_Parametros &wLista);

// Remembered login (Quadrivo.USR).
struct TLogin_Memorizado {
  bool wMem_Usuario = false, wMem_Senha = false, wMem_Banco = false;  // box checked and visible
  QString wUsuario, wSenha;
  int wBanco = -1;  // index of the chosen database entry; -1 none
  bool operator==(const TLogin_Memorizado &) const = default;
};
// MEM_USUARIO, MEM_SENHA, MEM_BANCO ("S"/"N"), then USUARIO, SENHA, BANCO for the ticked boxes.
TLista_Parametros Lista_Login(const TLogin_Memorizado &wLogin);
// A box is ticked when its MEM_ key is exactly "S"; the values only for ticked boxes; BANCO that
// is not a number gives -1. The caller ignores an index not below its count of entries.
TLogin_Memorizado Login_De_Lista(const TLista_Parametros &wLista);

// Envelope: the six-character tag followed by the list's text, encrypted.
inline const QString cEtiqueta_Envelope = QStringLiteral("QDV#01");
TResultado<QString> Selar_Envelope(const TCifra &wCifra, const TLista_Parametros &wLista);
// The list in a sealed text (CR and LF removed first). valor is nullopt when the plain text is 6
// characters or fewer or lacks the tag (ignored without a message); erro is the cipher's message
// when the text cannot be decrypted.
TResultado<std::optional<TLista_Parametros>> Abrir_Envelope(const TCifra &wCifra, const QString &wTexto);

// Files. Writing: the sealed line + CR LF in ASCII, through a temporary file renamed over the
// old one. Reading: valor nullopt when the file does not exist or holds no envelope of ours;
// erro when it cannot be read (or exceeds 16 MiB) or decrypted.
inline constexpr char cArquivo_Configuracao[] = "Quadrivo.ZXF";
inline constexpr char cArquivo_Login[] = "Quadrivo.USR";
TStatus Gravar_Arquivo_Envelope(const QString &wCaminho, const TCifra &wCifra, const TLista_Parametros &wLista);
TResultado<std::optional<TLista_Parametros>> Ler_Arquivo_Envelope(const QString &wCaminho, const TCifra &wCifra);
