// The home greeting's name: in Czech the vocative of a known first name ("Adam" -> "Adame").
import type { Jazyk } from '../texty/jazyk';

// 57 male and 46 female given names with their vocative; eight of them keep their form.
const MUZSKA: Record<string, string> = {
  Adam: 'Adame', Adrian: 'Adriane', Aleš: 'Aleši', Alois: 'Aloisi', Antonín: 'Antoníne', Bohumil: 'Bohumile',
  Daniel: 'Danieli', David: 'Davide', Denis: 'Denisi', Dominik: 'Dominiku', Eduard: 'Eduarde', Emil: 'Emile',
  Erik: 'Eriku', Filip: 'Filipe', František: 'Františku', Hynek: 'Hynku', Igor: 'Igore', Ivan: 'Ivane',
  Jakub: 'Jakube', Jan: 'Jane', Jaromír: 'Jaromíre', Jaroslav: 'Jaroslave', Jindřich: 'Jindřichu', Jiří: 'Jiří',
  Josef: 'Josefe', Kamil: 'Kamile', Karel: 'Karle', Kryštof: 'Kryštofe', Ladislav: 'Ladislave', Libor: 'Libore',
  Luboš: 'Luboši', Lukáš: 'Lukáši', Marek: 'Marku', Martin: 'Martine', Matěj: 'Matěji', Matyáš: 'Matyáši',
  Michal: 'Michale', Milan: 'Milane', Miroslav: 'Miroslave', Oldřich: 'Oldřichu', Ondřej: 'Ondřeji',
  Patrik: 'Patriku', Pavel: 'Pavle', Petr: 'Petře', Radek: 'Radku', Richard: 'Richarde', Robert: 'Roberte',
  Roman: 'Romane', Rudolf: 'Rudolfe', Stanislav: 'Stanislave', Šimon: 'Šimone', Štěpán: 'Štěpáne',
  Tomáš: 'Tomáši', Václav: 'Václave', Viktor: 'Viktore', Vojtěch: 'Vojtěchu', Zdeněk: 'Zdeňku'
};

const ZENSKA: Record<string, string> = {
  Adéla: 'Adélo', Alena: 'Aleno', Andrea: 'Andreo', Anna: 'Anno', Barbora: 'Barboro', Dagmar: 'Dagmar',
  Dana: 'Dano', Denisa: 'Deniso', Eliška: 'Eliško', Eva: 'Evo', Gabriela: 'Gabrielo', Hana: 'Hano',
  Helena: 'Heleno', Ilona: 'Ilono', Iveta: 'Iveto', Ivana: 'Ivano', Jana: 'Jano', Jarmila: 'Jarmilo',
  Jitka: 'Jitko', Julie: 'Julie', Kamila: 'Kamilo', Karolína: 'Karolíno', Kateřina: 'Kateřino', Klára: 'Kláro',
  Kristýna: 'Kristýno', Lenka: 'Lenko', Lucie: 'Lucie', Ludmila: 'Ludmilo', Magdaléna: 'Magdaléno',
  Marie: 'Marie', Markéta: 'Markéto', Martina: 'Martino', Michaela: 'Michaelo', Monika: 'Moniko',
  Natálie: 'Natálie', Nikola: 'Nikolo', Pavla: 'Pavlo', Petra: 'Petro', Renata: 'Renato', Simona: 'Simono',
  Sofie: 'Sofie', Šárka: 'Šárko', Tereza: 'Terezo', Veronika: 'Veroniko', Viktorie: 'Viktorie', Zuzana: 'Zuzano'
};

export const VOKATIVY: Readonly<Record<string, string>> = { ...MUZSKA, ...ZENSKA };
export const POCET_MUZSKYCH = Object.keys(MUZSKA).length;
export const POCET_ZENSKYCH = Object.keys(ZENSKA).length;

const PODLE_MALYCH = new Map(Object.entries(VOKATIVY).map(([k, v]) => [k.toLocaleLowerCase('cs'), v]));

// Null: greet without a name (no name, or the service's placeholder "uživatel #123").
export function jmenoPozdravu(jmeno: string | null | undefined, jazyk: Jazyk): string | null {
  const j = (jmeno ?? '').trim();
  if (j === '' || /^uživatel #\d+$/iu.test(j)) return null;
  if (jazyk !== 'cs') return j;
  const slova = j.split(/\s+/);
  if (slova.length > 2) return j;
  return PODLE_MALYCH.get(slova[0].toLocaleLowerCase('cs')) ?? j;
}
